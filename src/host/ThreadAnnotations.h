// Lock rules the compiler checks. clang's thread-safety analysis (-Wthread-safety)
// reads these attributes: data marked GUARDED_BY(m) may only be read or written
// while m is held, a function marked REQUIRES(m) only be called with m held, and so
// on; other compilers see nothing. libstdc++'s std::mutex carries no attributes, so
// data whose lock the analysis should check is guarded by Quillon::Mutex or
// Quillon::SharedMutex below and locked through their scoped guards (std::lock_guard
// over them would compile but the analysis would not see the lock).
#pragma once

#include <mutex>
#include <shared_mutex>

#if defined(__clang__)
#define QUILLON_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define QUILLON_THREAD_ATTRIBUTE(x)
#endif

// A type that is a lock ("mutex") the analysis tracks.
#define CAPABILITY(x) QUILLON_THREAD_ATTRIBUTE(capability(x))
// A type whose constructor takes a lock and whose destructor releases it.
#define SCOPED_CAPABILITY QUILLON_THREAD_ATTRIBUTE(scoped_lockable)
// Member or variable read and written only with the lock held (reads: held shared
// at least).
#define GUARDED_BY(x) QUILLON_THREAD_ATTRIBUTE(guarded_by(x))
// Pointer whose pointee is read and written only with the lock held.
#define PT_GUARDED_BY(x) QUILLON_THREAD_ATTRIBUTE(pt_guarded_by(x))
// Lock order: this lock is taken before / after the named ones.
#define ACQUIRED_BEFORE(...) QUILLON_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) QUILLON_THREAD_ATTRIBUTE(acquired_after(__VA_ARGS__))
// The caller holds the lock (exclusively / at least shared).
#define REQUIRES(...) QUILLON_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) QUILLON_THREAD_ATTRIBUTE(requires_shared_capability(__VA_ARGS__))
// The function takes / releases the lock and returns with it held / released.
#define ACQUIRE(...) QUILLON_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define ACQUIRE_SHARED(...) QUILLON_THREAD_ATTRIBUTE(acquire_shared_capability(__VA_ARGS__))
#define RELEASE(...) QUILLON_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) QUILLON_THREAD_ATTRIBUTE(release_shared_capability(__VA_ARGS__))
#define RELEASE_GENERIC(...) QUILLON_THREAD_ATTRIBUTE(release_generic_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) QUILLON_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
// The caller must not hold the lock (the function takes it).
#define EXCLUDES(...) QUILLON_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
// From here on the calling thread holds the lock (exclusively / shared), as far as
// the analysis is concerned.
#define ASSERT_CAPABILITY(x) QUILLON_THREAD_ATTRIBUTE(assert_capability(x))
#define ASSERT_SHARED_CAPABILITY(x) QUILLON_THREAD_ATTRIBUTE(assert_shared_capability(x))
// The function returns a reference to this lock.
#define RETURN_CAPABILITY(x) QUILLON_THREAD_ATTRIBUTE(lock_returned(x))
// The function is left out of the analysis (say why where it is used).
#define NO_THREAD_SAFETY_ANALYSIS QUILLON_THREAD_ATTRIBUTE(no_thread_safety_analysis)

namespace Quillon {

// std::mutex as a lock the analysis tracks.
class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE() { m_.lock(); }
  void unlock() RELEASE() { m_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return m_.try_lock(); }

 private:
  std::mutex m_;
};

// std::shared_mutex as a lock the analysis tracks: writers hold it exclusively,
// readers shared.
class CAPABILITY("shared mutex") SharedMutex {
 public:
  SharedMutex() = default;
  SharedMutex(const SharedMutex&) = delete;
  SharedMutex& operator=(const SharedMutex&) = delete;

  void lock() ACQUIRE() { m_.lock(); }
  void unlock() RELEASE() { m_.unlock(); }
  void lock_shared() ACQUIRE_SHARED() { m_.lock_shared(); }
  void unlock_shared() RELEASE_SHARED() { m_.unlock_shared(); }

 private:
  std::shared_mutex m_;
};

// Holds a Mutex or SharedMutex exclusively for its scope.
template <class Lockable>
class SCOPED_CAPABILITY ExclusiveLock {
 public:
  explicit ExclusiveLock(Lockable& m) ACQUIRE(m) : m_(m) { m_.lock(); }
  ~ExclusiveLock() RELEASE() { m_.unlock(); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  Lockable& m_;
};
using MutexLock = ExclusiveLock<Mutex>;
using WriterLock = ExclusiveLock<SharedMutex>;

// Holds a SharedMutex shared for its scope.
class SCOPED_CAPABILITY ReaderLock {
 public:
  explicit ReaderLock(SharedMutex& m) ACQUIRE_SHARED(m) : m_(m) { m_.lock_shared(); }
  ~ReaderLock() RELEASE() { m_.unlock_shared(); }
  ReaderLock(const ReaderLock&) = delete;
  ReaderLock& operator=(const ReaderLock&) = delete;

 private:
  SharedMutex& m_;
};

// A scope of reads without the lock, where no other thread can be writing the
// data: on the one thread that writes it (under the lock) while other threads only
// read it (under the lock), or while a rule written beside the data keeps the
// writer away (for example: rows change only while no download runs, and the
// download reads them). For the analysis the lock is held shared in the scope, so
// writes are still refused; at run time nothing happens.
class SCOPED_CAPABILITY UnlockedReads {
 public:
  explicit UnlockedReads([[maybe_unused]] const SharedMutex& m) ACQUIRE_SHARED(m) {}
  explicit UnlockedReads([[maybe_unused]] const Mutex& m) ACQUIRE_SHARED(m) {}
  ~UnlockedReads() RELEASE() {}
  UnlockedReads(const UnlockedReads&) = delete;
  UnlockedReads& operator=(const UnlockedReads&) = delete;
};

}  // namespace Quillon
