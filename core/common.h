#pragma once

#include <QObject>

#include <functional>

// Holder of static helpers; never instantiated.
class Common : public QObject
{
    Q_OBJECT
public:
    // Waits ms milliseconds while the user interface stays live (events are processed).
    static void delayMs(int ms);

    // The one blocking wait of the program (delays, UDP and serial replies). Hands control to Qt's
    // event processing until ms milliseconds have passed on a monotonic clock, never more than
    // 20 ms per call, and sleeps until the next event instead of spinning. When done is given it is
    // asked after every round of event processing and ends the wait early; the result tells whether
    // it did. A wait of 0 ms or less processes no events and returns false.
    static bool processEventsFor(int ms, const std::function<bool()>& done = {});

    // Processes the pending events once, without waiting, when no wait of this thread has
    // processed events for kEventGapMs. Waits that may end without any event processing (a link
    // that takes a prompt reply straight from the system) call it before they return, so that a
    // long series of them keeps the window painting and its buttons (Stop, Cancel) working.
    static void processEventsIfDue();
    static constexpr int kEventGapMs = 10;
};
