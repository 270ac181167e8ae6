#include "pms/tool/uPmsCommands.h"

#include "config/uCommandOptions.h"
#include "db/udmMain.h"
#include "pms/uPmsCheck.h"
#include "pms/uPmsJournal.h"
#include "pms/uPmsKeys.h"
#include "pms/uPmsService.h"
#include "pms/uWebKeyService.h"
#include "config/uSettings.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <systemd/sd-daemon.h>
#include <unistd.h>

namespace {
int g_stopPipe[2] = {-1, -1};

void StopRequested(int)
{
    // Only what a signal handler may do: the event loop reads the byte and quits.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &byte, 1);
}

// SIGTERM (systemd's stop) and SIGINT end the event loop, through a pipe.
class TStopSignals {
public:
    TStopSignals()
    {
        if (::pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        m_notifier = std::make_unique<QSocketNotifier>(g_stopPipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
        struct sigaction action {};
        action.sa_handler = StopRequested;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// --check: what the service would start with; 0 when it is in order.
int CheckSetup(TCommandRun& run)
{
    const int problems = CheckPmsSetup(run.Out());
    if (problems > 0)
        return run.Fail(QStringLiteral("not ready: %1 %2").arg(problems).arg(problems == 1 ? "problem" : "problems"));
    run.Out() << "ready: the service may be enabled (systemctl enable --now zuvuri-pms)" << Qt::endl;
    return 0;
}

// Serves the key records (and the web interface) until SIGTERM or SIGINT (or, with
// --check, checks the setup).
int Serve(TCommandRun& run)
{
    // Until the service runs, its boxes (the settings, the database) go to the journal
    // with their priorities too.
    TPmsJournal journal(run.Err(), TPmsJournal::JournalStream());
    const TPmsPrompter startPrompter([&journal](TMsgKind kind, const QString& text) {
        journal.Write(kind == TMsgKind::Error ? TPmsPriority::Error : TPmsPriority::Warning, text.simplified());
    });
    TdmMain dm;
    dm.OpenExistingOnly();
    if (!dm.Create()) {
        journal.Write(TPmsPriority::Error, QStringLiteral("the database cannot be opened"));
        return 1;
    }
    if (run.Has(QStringLiteral("--check")))
        return CheckSetup(run);
    TPmsService service(run.Err());
    QString error;
    if (!service.Start(&error)) {
        journal.Write(TPmsPriority::Error, error);
        return 1;
    }
    // The web key interface beside the keycard records, when [Api] Port is set.
    TWebKeyService web(service.Journal(), service.Coders());
    if (Settings().ApiPort != 0 && !web.Start(WebListenSettings(), &error)) {
        journal.Write(TPmsPriority::Error, error);
        return 1;
    }
    // systemd stops the service with SIGTERM: leave the event loop and close cleanly.
    const TStopSignals stop;
    // Type=notify: the service is ready once it listens (or, as a client, connects).
    sd_notify(0, "READY=1");
    const int code = QCoreApplication::exec();
    sd_notify(0, "STOPPING=1");
    return code;
}
}  // namespace

void AddZuvuriPmsCommands(TCommandRegistry& registry)
{
    registry.AddProgramOption(HomeOption());
    registry.SetPrepare(StartInProgramFolder);
    registry.Add({QString(), {}, QStringLiteral("Serve the key records of the property management system."), {},
                  {{QStringLiteral("--check"), {},
                    QStringLiteral("Print what the service would start with and whether it is in order, then quit.")}}},
                 Serve);
}
