#include <Omber/System/CriticalSection.h>

namespace Omber::System {

CCriticalSection::CCriticalSection() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
  pthread_mutex_init(&mutex_, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

CCriticalSection::~CCriticalSection() {
  pthread_mutex_destroy(&mutex_);
}

void CCriticalSection::Lock() {
  pthread_mutex_lock(&mutex_);
}

void CCriticalSection::UnLock() {
  pthread_mutex_unlock(&mutex_);
}

bool CCriticalSection::TryLock() {
  return pthread_mutex_trylock(&mutex_) == 0;
}

}  // namespace Omber::System
