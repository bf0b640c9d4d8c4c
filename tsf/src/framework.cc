/*
 * Finds the service's own interfaces on the host's objects through QueryInterface; a null object
 * or a refused query gives an empty ComRef, and a found pointer's reference passes to the result.
 */
#include "tsf/src/framework.h"

namespace kiv::tsf {

namespace {

template <class T>
ComRef<T> query(ComUnknown* object, const Guid& iid) {
  void* found = nullptr;
  if (object == nullptr || failed(object->QueryInterface(&iid, &found))) return nullptr;
  return ComRef<T>::adopt(static_cast<T*>(found));
}

}  // namespace

ComRef<ThreadManager> QueryFramework::thread_manager(ComUnknown* thread_mgr) {
  return query<ThreadManager>(thread_mgr, kIidThreadManager);
}

ComRef<DocumentContext> QueryFramework::document(ComUnknown* context) {
  return query<DocumentContext>(context, kIidDocumentContext);
}

}  // namespace kiv::tsf
