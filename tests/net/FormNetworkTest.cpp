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
    TNetworkSettings s{"broker.plant", 8884, true, "/etc/ca.crt", "line7", ""};
    f.Fill(s, true, "piececount/host/count");
    EXPECT_EQ(f.Settings(), s);
    EXPECT_TRUE(f.edPassword->text().isEmpty());
    EXPECT_EQ(f.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.edPassword->placeholderText(), "unchanged");
    EXPECT_EQ(f.edTopic->placeholderText(), "piececount/host/count");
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
    f.sePort->setValue(2000);
    f.cbTls->setChecked(true);
    EXPECT_EQ(f.sePort->value(), 2000); // a port of the user's own stays
}

TEST(FormNetworkTest, ATopicWithWildcardsIsRefused)
{
    TFormNetwork f;
    f.Fill({"h", 1883, false, "", "", "plant/#"}, false, "t");
    // The refusal is a message box; close it as the user would.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    f.accept();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    f.edTopic->setText("plant/line7");
    f.accept();
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

} // namespace
