/*
 * Answers Globals() through a per-thread pointer, so a TActingOperator can put its own copy in
 * force on one thread while the others share the process values.
 */
#include "config/uGlobals.h"

namespace {
thread_local TGlobals* t_acting = nullptr;

TGlobals& ProcessGlobals()
{
    static TGlobals g;
    return g;
}
}  // namespace

TGlobals& Globals() { return t_acting ? *t_acting : ProcessGlobals(); }

TActingOperator::TActingOperator(const QString& code, const QString& name, const QString& popedom)
    : m_globals(Globals()),
      m_previous(t_acting)
{
    m_globals.CurrentOperatorCode = code;
    m_globals.CurrentOperatorName = name;
    m_globals.CurrentOperatorPassword.clear();
    m_globals.CurrentPopedom = popedom;
    t_acting = &m_globals;
}

// Restoring the previous pointer lets these objects nest, provided they end in reverse order on
// the thread that made them.
TActingOperator::~TActingOperator() { t_acting = m_previous; }

bool HasPermission(const QString& popedom, TActionTag tag)
{
    const int pos = TagNumber(tag) > 0 ? TagNumber(tag) : 0;
    return pos < popedom.size() && popedom.at(pos) == QLatin1Char('1');
}
