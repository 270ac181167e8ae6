#pragma once
// Takes the pictures: shows a window on the offscreen platform, lets it lay itself
// out, and saves what it paints as OUTDIR/<name>_<language>.png, printing each file
// written. A picture of one colour only is refused as blank; a window whose frame
// does not lie inside the screen's available area, or in which two controls answer to
// the same Alt+letter, is a failure too.
#include <QString>
#include <QStringList>

class QWidget;

class TShotCamera {
public:
    explicit TShotCamera(const QString& outDir) : m_outDir(outDir) {}

    // The suffix of the next pictures ("English", "Chinese").
    void SetLanguage(const QString& language) { m_language = language; }
    void Take(QWidget& window, const QString& name);

    const QString& OutDir() const { return m_outDir; }
    const QString& Language() const { return m_language; }
    int Written() const { return m_written; }
    const QStringList& Failures() const { return m_failures; }

private:
    QString m_outDir;
    QString m_language;
    int m_written = 0;
    QStringList m_failures;
};
