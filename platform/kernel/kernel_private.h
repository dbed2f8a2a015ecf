// Shared by the kernel's semaphore and thread code; not part of the platform's
// interface. It lets kill_thread end a thread wherever it waits.
#pragma once

#include "platform/kernel/OS.h"

namespace kernel_private {

struct ThreadRecord;

// [any thread] The calling thread's record; a thread the platform did not spawn
// gets one on first use, dropped when it exits. Never null.
ThreadRecord* current_thread();
thread_id id_of(const ThreadRecord* thread);
// True once kill_thread has been called for `thread`.
bool kill_requested(const ThreadRecord* thread);
// [the thread itself] Records the semaphore it blocks on (-1: none), so that
// kill_thread can wake it there and get_thread_info can report it.
void set_waiting_on(ThreadRecord* thread, sem_id sem);
// [a killed thread] Ends the calling thread. Unwinds its stack, so no frame on
// the way may be noexcept.
[[noreturn]] void end_killed_thread();

// [any thread] Wakes `thread` if it is parked on `sem` (in sem.cpp).
void interrupt_sem_wait(sem_id sem, ThreadRecord* thread);

// [any thread] Sleeps, ending the thread if it is killed meanwhile. False when
// the caller is a thread the platform did not spawn (it cannot be killed), so
// that the caller sleeps by other means.
bool killable_sleep(bigtime_t microseconds);

} // namespace kernel_private
