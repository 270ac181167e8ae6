#pragma once
// The About box: picture, product name, version, maker and contact lines, with web
// and mail links that open in the desktop's browser and mail program.
#include "config/ui/ufrmBase.h"

class QLabel;
class QPushButton;

class TfrmAbout : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // The version shown: the project's version.
    static QString VersionText();

    QLabel* imgAbout = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblWeb1 = nullptr;
    QLabel* lblWeb2 = nullptr;
    QLabel* lblMail1 = nullptr;
    QLabel* lblMail2 = nullptr;
    QPushButton* bbtnOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* MakeLink(const char* name, const QString& text, bool mail);
};
