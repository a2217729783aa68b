/*
 * Tests the network settings dialog without a broker. Filling the form and reading it back must
 * give the same settings, and the stored password must never appear in the field. The port follows
 * the TLS box only while it holds one of the two usual values. On accept, a topic that fails
 * validation keeps the dialog Rejected and shows a message box naming the reason.
 */
#include "net/TFormNetwork.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSpinBox>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

TEST(FormNetworkTest, ShowsTheSettingsButNeverThePassword)
{
    TFormNetwork f;
    TNetworkSettings s{"broker.plant", 8884, true, "/etc/ca.crt", "line7", "", true};
    f.Fill(s, true, "piececount/host/count");
    EXPECT_EQ(f.Settings(), s);
    EXPECT_TRUE(f.edPassword->text().isEmpty());
    EXPECT_EQ(f.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.edPassword->placeholderText(), "unchanged");
    // The third argument of Fill appears as the topic field's placeholder.
    EXPECT_EQ(f.edTopic->placeholderText(), "piececount/host/count");
    // The password field starts empty, so nothing counts as changed until the user types; after
    // typing, NewPassword returns exactly that text.
    EXPECT_FALSE(f.PasswordChanged());
    f.edPassword->setText("new");
    EXPECT_TRUE(f.PasswordChanged());
    EXPECT_EQ(f.NewPassword(), "new");
}

TEST(FormNetworkTest, TheUsualPortFollowsTls)
{
    TFormNetwork f;
    f.Fill({}, false, "t");
    f.cbTls->setChecked(true);
    EXPECT_EQ(f.sePort->value(), 8883);
    f.cbTls->setChecked(false);
    EXPECT_EQ(f.sePort->value(), 1883);
    // 2000 is neither 1883 nor 8883, so switching TLS on again leaves it as it is.
    f.sePort->setValue(2000);
    f.cbTls->setChecked(true);
    EXPECT_EQ(f.sePort->value(), 2000); // a port of the user's own stays
}

TEST(FormNetworkTest, ATopicABrokerWouldNotTakeIsRefusedWithItsReason)
{
    TFormNetwork f;
    f.Fill({"h", 1883, false, "", "", "", false}, false, "t");
    const std::pair<QString, QString> bad[] = {
        {QStringLiteral("plant/#"), QStringLiteral("contains + or #")},
        {QStringLiteral("plant/+/x"), QStringLiteral("contains + or #")},
        {QStringLiteral("plant\x01line"), QStringLiteral("contains a control character")},
        {QStringLiteral("plant") + QChar(0xD800) + QStringLiteral("x"), QStringLiteral("is not valid Unicode")},
        {QStringLiteral("$SYS/x"), QStringLiteral("starts with $")},
        {QString(201, QLatin1Char('p')), QStringLiteral("is longer than 200 bytes")},
        {QString(101, QChar(0xE4)), QStringLiteral("is longer than 200 bytes")}, // 202 bytes of UTF-8
    };
    for (const auto& [topic, reason] : bad) {
        SCOPED_TRACE(topic.toStdString());
        f.edTopic->setText(topic);
        // Resetting to Rejected before each try keeps an acceptance from an earlier pass from
        // hiding a refusal in this one.
        f.setResult(QDialog::Rejected);
        // The refusal is a message box; close it as the user would.
        QString said;
        // The zero-delay timer only fires once an event loop runs, which the modal box opened
        // inside accept provides; there its text is read and the box is closed.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                said = box->text();
                box->accept();
            }
        });
        f.accept();
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_TRUE(said.contains(reason)) << said.toStdString();
    }
    // Each U+00E4 takes two bytes in UTF-8, so 100 of them make exactly 200 bytes and pass, while
    // 101 (202 bytes) were refused above: the limit is inclusive.
    f.edTopic->setText(QString(100, QChar(0xE4))); // 200 bytes
    f.accept();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    f.edTopic->setText("plant/line7");
    f.accept();
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

} // namespace
