// The About box and the splash window.
#include "app/ui/ufrmAbout.h"
#include "app/ui/ufrmFlash.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "tests/app/main/uMainFixture.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
QColor TextColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

TEST(AboutBox, ShowsTheProductAndItsVersion)
{
    TTestHome home(true);
    TfrmAbout about;
    EXPECT_EQ(about.objectName(), "frmAbout");
    EXPECT_EQ(about.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(about.lblProductName->text().contains("zuVuri"));
    // Together with the count below, this wants the version at the end of the label and nowhere
    // else in it.
    EXPECT_TRUE(about.lblVersion->text().endsWith(" " ZV_PROJECT_VERSION)) << about.lblVersion->text().toStdString();
    EXPECT_EQ(about.lblVersion->text().count(ZV_PROJECT_VERSION), 1);
    EXPECT_FALSE(about.imgAbout->pixmap().isNull());
    EXPECT_TRUE(about.bbtnOK->isDefault());
    about.show();
    QTest::keyClick(&about, Qt::Key_Escape);  // OK is also the cancel button
    EXPECT_FALSE(about.isVisible());
}

TEST(AboutBox, LinksLightUpAndOpen)
{
    TTestHome home(true);
    // All three schemes are caught before the first click, so no browser or mail program starts
    // during the test.
    TUrlCatcher catcher({"http", "https", "mailto"});
    TfrmAbout about;
    about.show();
    const QColor muted(91, 117, 173);
    for (QLabel* link : {about.lblWeb1, about.lblWeb2, about.lblMail1, about.lblMail2}) {
        EXPECT_EQ(TextColour(link), muted) << link->objectName().toStdString();
        // The events are sent straight to the label, so the result does not depend on where the
        // real pointer happens to be.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(link, &enter);
        EXPECT_EQ(TextColour(link), QColor(Qt::blue));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        EXPECT_EQ(TextColour(link), muted);
        QTest::mouseClick(link, Qt::LeftButton);
    }
    // One URL per click, in the order of the loop above. The web labels hold the whole address,
    // while the mail labels hold a bare one that gets "mailto:" in front.
    ASSERT_EQ(catcher.urls.size(), 4);
    EXPECT_EQ(catcher.urls[0], QUrl(about.lblWeb1->text()));
    EXPECT_EQ(catcher.urls[1], QUrl(about.lblWeb2->text()));
    EXPECT_EQ(catcher.urls[2], QUrl("mailto:" + about.lblMail1->text()));
    EXPECT_EQ(catcher.urls[3], QUrl("mailto:" + about.lblMail2->text()));
}

TEST(Splash, LoadsTheConfiguredPictureOrKeepsTheBuiltInOne)
{
    TTestHome home;
    // The picture has the size expected of the splash, and PNG is lossless, so the pixel read
    // below is still exactly red.
    QImage red(593, 384, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString custom = home.File("custom.png");
    ASSERT_TRUE(red.save(custom));
    home.WriteFile("broken.jpg", "not a picture");

    // Just the readable picture replaces the built-in one; a missing file, a file that is no
    // picture and an empty path all keep it.
    const struct {
        QString flash;
        bool custom;
    } cases[] = {{custom, true}, {home.File("missing.jpg"), false}, {home.File("broken.jpg"), false}, {QString(), false}};
    for (const auto& c : cases) {
        Settings().Flash = c.flash;
        TfrmFlash flash;
        flash.show();
        EXPECT_EQ(flash.size(), QSize(593, 384));
        EXPECT_TRUE(flash.windowFlags() & Qt::FramelessWindowHint);
        const QPixmap shown = flash.imgFlash->pixmap();
        ASSERT_FALSE(shown.isNull()) << c.flash.toStdString();
        // Works both ways: the configured picture must be red at this point, and the built-in one
        // must not be.
        EXPECT_EQ(shown.toImage().pixelColor(10, 10) == QColor(Qt::red), c.custom) << c.flash.toStdString();
        EXPECT_EQ(flash.imgFlash->geometry(), flash.rect());
    }
}

TEST(Splash, SpeaksTheActiveLanguageOnly)
{
    TTestHome home(true);
    for (const char* file : {"Chinese.ini", "English.ini"}) {
        home.UseLanguage(file);
        // A new splash is built after each switch, so this covers the texts taken at creation, not
        // a change while the splash is open.
        TfrmFlash flash;
        flash.show();
        EXPECT_EQ(flash.lblSubtitle->text(), LangText("SYS_MSG_0080")) << file;
        EXPECT_EQ(flash.lblStarting->text(), LangText("SYS_MSG_0081")) << file;
        EXPECT_TRUE(flash.lblSubtitle->isVisible()) << file;
    }
}
}  // namespace
