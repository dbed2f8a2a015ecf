// Kernel services: counting semaphores, named threads, time.
#pragma once

#include "platform/support/SupportDefs.h"

typedef int32 sem_id;
typedef int32 thread_id;
typedef int32 team_id;

enum {
    B_OS_NAME_LENGTH = 32,
};

// acquire_sem_etc flags
enum : uint32 {
    B_CAN_INTERRUPT = 0x01,
    B_RELATIVE_TIMEOUT = 0x08,
    B_ABSOLUTE_TIMEOUT = 0x10,
};
// release_sem_etc flags
enum : uint32 {
    B_DO_NOT_RESCHEDULE = 0x02,
};

constexpr bigtime_t B_INFINITE_TIMEOUT = INT64_MAX;

// Thread priorities
enum : int32 {
    B_LOW_PRIORITY = 5,
    B_NORMAL_PRIORITY = 10,
    B_DISPLAY_PRIORITY = 15,
    B_URGENT_DISPLAY_PRIORITY = 20,
    B_REAL_TIME_DISPLAY_PRIORITY = 100,
};

struct sem_info {
    sem_id sem;
    team_id team;
    char name[B_OS_NAME_LENGTH];
    int32 count;
    thread_id latest_holder;
};

enum thread_state {
    B_THREAD_RUNNING = 1,
    B_THREAD_READY,
    B_THREAD_RECEIVING,
    B_THREAD_ASLEEP,
    B_THREAD_SUSPENDED,
    B_THREAD_WAITING,
};

struct thread_info {
    thread_id thread;
    team_id team;
    char name[B_OS_NAME_LENGTH];
    thread_state state;
    int32 priority;
    sem_id sem; // the semaphore it waits on, or -1
};

typedef status_t (*thread_func)(void* data);

// [any thread] All of these are safe to call from any thread and never throw.

sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
status_t get_sem_count(sem_id sem, int32* count);
status_t get_sem_info(sem_id sem, sem_info* info);

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
status_t kill_thread(thread_id thread);
status_t wait_for_thread(thread_id thread, status_t* returnValue);
status_t get_thread_info(thread_id thread, thread_info* info);
status_t rename_thread(thread_id thread, const char* name);
status_t set_thread_priority(thread_id thread, int32 priority);
// find_thread(nullptr) answers the calling thread's id (also for threads the
// platform did not spawn, which get an id on first use).
thread_id find_thread(const char* name);
void exit_thread(status_t status);

status_t snooze(bigtime_t microseconds);
// Microseconds since an arbitrary fixed point, monotonic.
bigtime_t system_time();
