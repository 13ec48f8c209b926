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

QdObjectHandle::QdObjectHandle(QdObject *object) {
  // A new handle holds the null proxy, so there is nothing to compare or release first.
  QdObjectProxy *wanted = object != nullptr ? object->getProxy() : nullptr;
  if (wanted == nullptr) return;
  proxy_ = wanted;
  retain();
}

void QdObjectHandle::assign(QdObject *object) {
  QdObjectProxy *wanted = object != nullptr ? object->getProxy() : nullptr;
  if (wanted == nullptr) wanted = &gQdNullObjectProxy;
  if (wanted == proxy_) return;
  release();
  proxy_ = wanted;
  retain();
}

void QdObjectHandle::reset() {
  release();
  proxy_ = &gQdNullObjectProxy;
}
