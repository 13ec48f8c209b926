// Proxies and handles: the proxy lives while the object or any handle holds it.
#include "engine/object/object_handle.h"

#include <new>

#include "engine/object/object_base.h"

QdObjectProxy *QdObjectProxyCreate(QdObject *object) {
  QdObjectProxy *proxy = new (std::nothrow) QdObjectProxy;
  if (proxy != nullptr) QdObjectProxyInit(proxy, object);
  return proxy;
}

void QdObjectProxyInit(QdObjectProxy *proxy, QdObject *object) {
  proxy->refCount = 1;
  proxy->object = object;
}

void QdObjectProxyClear(QdObjectProxy *proxy) {
  if (proxy->object == nullptr) return;
  proxy->object = nullptr;
  QdObjectProxyRelease(proxy);
}

QdObjectProxy gQdNullObjectProxy = {1, nullptr};

void QdObjectHandle::reset() {
  release();
  proxy_ = &gQdNullObjectProxy;
}
