#pragma once
// Drives a frame through its controls, found by objectName, as an operator does:
// typing (and leaving the edit), pressing buttons, choosing in combo and tree combo
// boxes, clicking grid rows. The frame fills a host panel as in the frame host. A
// control that is missing or has no such entry is noted as a failure.
#include "app/ui/uShowForms.h"
#include "config/ui/ufmBase.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class TFrameDriver {
public:
    TFrameDriver();
    ~TFrameDriver();

    // A new frame on this page, built and placed by the frame host's routine; the
    // one opened before is freed. nullptr (noted) when it could not be built.
    template <class TFrame, class... TArgs>
    TFrame* Open(int page, TArgs... args)
    {
        Close();
        m_frame = ShowFrame(m_host.get(), page, 0, [&](QWidget* host) { return new TFrame(host, args...); });
        if (!m_frame)
            Fail(QStringLiteral("the frame of page %1 could not be built").arg(page));
        return static_cast<TFrame*>(m_frame.data());
    }
    void Close() { FreeFrame(m_frame); }
    QWidget& Host() { return *m_host; }
    TfmBase* Frame() const { return m_frame; }

    void Type(const char* edit, const QString& text);
    void Press(const char* button);
    void Choose(const char* combo, const QString& text);
    void ChooseIndex(const char* combo, int index);
    void Pick(const char* treeCombo, const QString& caption);
    void ClickRow(const char* grid, int row);
    // Ticks or unticks a node of a tree: top-level node top, or its child child.
    void Tick(const char* tree, int top, int child, bool on);

    const QStringList& Failures() const { return m_failures; }

private:
    template <class T>
    T* Find(const char* name);
    void Fail(const QString& what) { m_failures << what; }

    std::unique_ptr<QWidget> m_host;
    QPointer<TfmBase> m_frame;
    QStringList m_failures;
};
