#pragma once

#include "CorvaneExport.h"

#include <QDeadlineTimer>

namespace Peltrax::Protocol {

// A time limit over every exchange that the calling thread makes with any device while this object
// lives: the bridge resends to a busy device and waits for a reply only until then, and an exchange
// that starts after it fails. Other threads are not bound by it. Limits nest; the earliest holds.
class CORVANE_EXPORT ExchangeDeadline
{
public:
    explicit ExchangeDeadline(QDeadlineTimer deadline);
    ~ExchangeDeadline();

    ExchangeDeadline(const ExchangeDeadline &) = delete;
    ExchangeDeadline &operator=(const ExchangeDeadline &) = delete;

    // The limit in force on the calling thread; never expires when none is.
    static QDeadlineTimer current();

private:
    QDeadlineTimer m_outer;
};

} // namespace Peltrax::Protocol
