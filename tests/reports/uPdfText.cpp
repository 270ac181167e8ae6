/*
 * Runs poppler's command-line tools and hands their standard output to the callers. The three
 * public functions go through one helper, and each turns its failure into its own result: a null
 * string, -1 or false.
 */
#include "tests/reports/uPdfText.h"

#include <QProcess>
#include <QRegularExpression>

namespace {
bool Run(const QString& program, const QStringList& args, QByteArray* out)
{
    QProcess p;
    p.start(program, args);
    // A tool that is not installed also ends here, since waiting fails when the process never
    // started. out is left untouched then.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    *out = p.readAllStandardOutput();
    return true;
}
}  // namespace

QString PdfText(const QString& path, int first, int last)
{
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(first)};
    // Without -l pdftotext reads to the last page. The final "-" sends the text to standard output
    // instead of a file.
    if (last > 0)
        args << QStringLiteral("-l") << QString::number(last);
    args << path << QStringLiteral("-");
    QByteArray out;
    return Run(QStringLiteral("pdftotext"), args, &out) ? QString::fromUtf8(out) : QString();
}

int PdfPages(const QString& path)
{
    QByteArray out;
    if (!Run(QStringLiteral("pdfinfo"), {path}, &out))
        return -1;
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(out));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

bool PdfPagePng(const QString& path, int page, const QString& outPrefix)
{
    QByteArray out;
    // The same number as first and last page limits the output to one image.
    return Run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                            QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                            QString::number(page), path, outPrefix},
               &out);
}
