/*
 * Builds the about dialog by hand at fixed coordinates: an icon panel, a bold name and version, a
 * sunken picture panel, two contact links and a web link, a divider and an OK button. Link labels
 * widen about their centre when their text needs room. Optional protocol-path and detail labels go
 * below that classic face through PlaceExtras, which resizes the box to fit them. Long paths are
 * broken at folder separators. The icon is refreshed at construction and on each show, and
 * FormClose runs from the finished signal.
 */
#include "dialogs/Tfm_About.h"

#include "dialogs/DialogFlags.h"
#include "dialogs/DialogFrame.h"
#include "dialogs/DialogFont.h"
#include "platform/desktop/Shell.h"
#include "platform/desktop/SystemColors.h"
#include "resources/ResourceImage.h"

#include "Version.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace {

// The place, widened about its centre where the text needs more room.
QRect Widened(const QRect& place, const QSize& needed)
{
    const int width = std::max(place.width(), needed.width());
    const int height = std::max(place.height(), needed.height());
    // Example: place x 96, width 79 and needed width 101 give x = 96 + (79 - 101) / 2 = 85. Extra
    // height only grows downward.
    return QRect(place.x() + (place.width() - width) / 2, place.y(), width, height);
}

QFrame* MakePanel(QWidget* parent, QFrame::Shadow shadow, int lineWidth, const QRect& place)
{
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | shadow);
    panel->setLineWidth(lineWidth);
    panel->setGeometry(place);
    return panel;
}

TClickLabel* MakeLink(QWidget* parent, const QString& text, const QRect& place, const QFont& font)
{
    auto* label = new TClickLabel(parent);
    label->setFont(font);
    label->setText(text);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(clBlue));
    label->setPalette(palette);
    label->setGeometry(Widened(place, label->sizeHint()));
    return label;
}

// A path broken into lines no wider than width, after a folder separator
// where possible.
QString BrokenPath(const QString& path, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString line;
    for (const QChar c : path) {
        // When the next character would overflow, the line is cut after its last '/' or '\'. With
        // neither present, the whole line is kept. A single character wider than width still stays
        // alone on its line.
        if (!line.isEmpty() && metrics.horizontalAdvance(line + c) > width) {
            // Both searches return -1 when no separator exists, making cut 0.
            const qsizetype cut = std::max(line.lastIndexOf(u'/'), line.lastIndexOf(u'\\')) + 1;
            const qsizetype keep = cut > 0 ? cut : line.size();
            lines << line.left(keep);
            line.remove(0, keep);
        }
        line += c;
    }
    lines << line;
    return lines.join(u'\n');
}

} // namespace

Tfm_About::Tfm_About(QWidget* parent)
    : QDialog(parent, DialogFlags())
{
    // The 252-pixel client height matches ClassicHeight, below which the extras are placed.
    SetUpDialogFrame(*this, QStringLiteral("About"), QSize(199, 252));

    Panel3 = MakePanel(this, QFrame::Raised, 1, QRect(30, 2, 36, 36));
    Icon = new QLabel(Panel3);
    Icon->setGeometry(1, 1, 32, 32);
    Icon->setAlignment(Qt::AlignCenter);

    QFont nameFont = DialogFont(16);
    nameFont.setBold(true);
    Label4 = new QLabel(QStringLiteral("PieceCount"), this);
    Label4->setFont(nameFont);
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setGeometry(Widened(QRect(88, 2, 65, 20), Label4->sizeHint()));
    Label5 = PlaceLabel(this, QStringLiteral("Version ") + QString::fromLatin1(PieceCountVersion), 96, 24);

    Panel1 = MakePanel(this, QFrame::Sunken, 4, QRect(8, 40, 182, 114));
    Image1 = new QLabel(Panel1);
    Image1->setGeometry(4, 4, 173, 105);
    Image1->setPixmap(QPixmap::fromImage(ResourceImage(QStringLiteral("pictures"), QStringLiteral("about.png"))));

    const QString mail = QString::fromLatin1(MailAddress);
    Label6 = MakeLink(this, QStringLiteral("Line\nsupport"), QRect(16, 160, 56, 26), font());
    Label2 = MakeLink(this, QStringLiteral("Service desk\n") + mail, QRect(96, 160, 79, 26), font());
    Label6->setToolTip(mail);
    Label2->setToolTip(mail);
    // Both contact labels open the same mail message.
    Label6->OnClick = [this](void*) { Label2Click(); };
    Label2->OnClick = [this](void*) { Label2Click(); };

    Panel2 = MakePanel(this, QFrame::Sunken, 1, QRect(8, 192, 185, 3));

    QFont webFont = DialogFont(13);
    webFont.setUnderline(true);
    Label3 = MakeLink(this, QString::fromLatin1(WebAddress), QRect(40, 200, 132, 16), webFont);
    Label3->OnClick = [this](void*) { Label3Click(); };

    bn_OK = new QPushButton(QStringLiteral("OK"), this);
    bn_OK->setGeometry(64, 224, 65, 25);
    bn_OK->setDefault(true);
    connect(bn_OK, &QPushButton::clicked, this, &QDialog::accept);

    // However the box ends (OK, Enter, Esc or the close box), it ends here.
    connect(this, &QDialog::finished, this, [this](int) { FormClose(); });

    // Sets the icon now. showEvent sets it again, since the application icon may arrive later.
    FormCreate();
}

namespace {

constexpr int ExtraLeft = 8;
// The height of the box's classic face, below which the extras go.
constexpr int ClassicHeight = 252;

QLabel* ExtraLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

void Tfm_About::SetProtocolPath(const QString& path)
{
    if (!LabelProtocol)
        LabelProtocol = ExtraLabel(this);
    // The path is broken to the width the extras get in PlaceExtras.
    const int width = this->width() - 2 * ExtraLeft;
    LabelProtocol->setText(QStringLiteral("Protocol file:\n") +
                           BrokenPath(path, QFontMetrics(LabelProtocol->font()), width));
    LabelProtocol->setToolTip(path);
    PlaceExtras();
}

void Tfm_About::SetDetails(const QList<TSection>& sections)
{
    if (!LabelDetails)
        LabelDetails = ExtraLabel(this);
    const int width = this->width() - 2 * ExtraLeft;
    const QFontMetrics metrics(LabelDetails->font());
    QStringList text;
    QStringList tip;
    for (const TSection& section : sections) {
        text << section.Caption;
        tip << section.Caption;
        for (const QString& line : section.Lines) {
            // The label shows each line broken to the box's width, while the tooltip keeps the
            // lines whole.
            text << BrokenPath(line, metrics, width);
            tip << line;
        }
    }
    LabelDetails->setText(text.join(u'\n'));
    LabelDetails->setToolTip(tip.join(u'\n'));
    // With no sections the label is hidden and PlaceExtras skips it.
    LabelDetails->setVisible(!sections.isEmpty());
    PlaceExtras();
}

void Tfm_About::PlaceExtras()
{
    // Below the classic face of the box, which keeps its place.
    int y = ClassicHeight + 2;
    const int width = this->width() - 2 * ExtraLeft;
    // The protocol label comes first, then the details, with 4 pixels between them. Example: one
    // shown label 30 high sits at y 254, and the box becomes 254 + 34 + 2 = 290 high.
    for (QLabel* label : {LabelProtocol, LabelDetails}) {
        if (!label || label->isHidden())
            continue;
        const int height = label->sizeHint().height();
        label->setGeometry(ExtraLeft, y, width, height);
        y += height + 4;
    }
    // Keeps the current width and fixes the height to the last label's bottom plus 2. With no
    // extras shown the height is 254.
    setFixedSize(this->width(), y + 2);
}

void Tfm_About::FormCreate()
{
    const QIcon icon = QApplication::windowIcon();
    // A missing application icon clears the picture.
    Icon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(32, 32));
}

void Tfm_About::Label2Click()
{
    Shell().OpenAddress(std::string("mailto:") + MailAddress);
}

void Tfm_About::Label3Click()
{
    Shell().OpenAddress(std::string(WebAddress) + "/");
}

void Tfm_About::FormClose()
{
    if (OnFormClose)
        OnFormClose();
}

void Tfm_About::keyPressEvent(QKeyEvent* event)
{
    // Esc is the OK button too.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Clicking OK makes Esc accept the box rather than reject it. The finished signal, and so
        // FormClose, fires either way.
        bn_OK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tfm_About::showEvent(QShowEvent* event)
{
    // The application may get its icon after the box was made.
    FormCreate();
    QDialog::showEvent(event);
}
