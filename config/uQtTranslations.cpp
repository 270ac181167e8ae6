/*
 * Keeps at most one QTranslator of its own installed in the application and swaps it when the
 * language changes. QtLocaleOf derives the locale from a language file, and LoadQtTranslations
 * removes the old translator, records the locale and installs the new one. The translator and the
 * locale live in two function-local statics that must be read together, because the locale is
 * recorded even when no translator was loaded.
 */
#include "config/uQtTranslations.h"

#include "config/uIniFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {
std::unique_ptr<QTranslator>& Installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

QString& InstalledLocale()
{
    static QString locale;
    return locale;
}
}  // namespace

QString QtLocaleOf(const QString& languageFile)
{
    const QString locale = TIniFile(languageFile).ReadString("Info", "Locale", QString()).trimmed();
    if (!locale.isEmpty())
        return locale;
    return QFileInfo(languageFile).fileName().compare(QLatin1String("Chinese.ini"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("zh_CN")
               : QStringLiteral("en");
}

bool LoadQtTranslations(const QString& locale)
{
    if (!QCoreApplication::instance())
        return false;
    // A locale whose load failed leaves no translator behind, so asking for it again tries the
    // load again.
    if (locale == InstalledLocale() && (Installed() || locale.startsWith(QLatin1String("en"))))
        return true;
    if (Installed()) {
        QCoreApplication::removeTranslator(Installed().get());
        Installed().reset();
    }
    InstalledLocale() = locale;
    if (locale.startsWith(QLatin1String("en")))
        return true;  // Qt speaks English by itself
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // Moving the pointer leaves the translator at the same address, so the one the application
    // uses stays valid.
    Installed() = std::move(translator);
    return true;
}

QString LoadedQtLocale() { return Installed() ? InstalledLocale() : QString(); }
