// Installs this library's property operations as the object model's property access.
#include "engine/object/object.h"
#include "engine/properties/object_property_operations.h"
#include "engine/properties/properties.h"

namespace {

// Routes the object model's property calls to this library: each override forwards its arguments
// unchanged to one free function and keeps no state of its own. Table getters return the base,
// extra and control tables, while reads, writes, custom properties and the id and name setters go
// to the matching table, message and setter functions. QdObjectPropertiesInitialize connects all
// this by storing the instance's address in gObjectPropertyAccess; until then that pointer does
// not lead here.
class TableAccess : public QdObjectPropertyAccess {
 public:
  const QdPropertyTable *getObjectTable() override { return QdObjectBasePropertyTable(); }
  const QdPropertyTable *getExtraTable() override { return QdObjectExtraPropertyTable(); }
  const QdPropertyTable *getControlTable() override { return QdControlPropertyTable(); }
  bool getProperty(QdObject *object, QdExecContext *ctx, uint32_t part, uint32_t property,
                   QdNameRef index, bool effective, QdExecValue *r_value) override {
    return QdObjectGetPropertyThroughTable(object, ctx, part, property, index, effective, r_value);
  }
  bool setProperty(QdObject *object, QdExecContext *ctx, uint32_t part, uint32_t property,
                   QdNameRef index, bool effective, const QdExecValue &value) override {
    return QdObjectSetPropertyThroughTable(object, ctx, part, property, index, effective, value);
  }
  bool getCustomProperty(QdObject *object, QdExecContext *ctx, QdNameRef set, QdNameRef name,
                         uint32_t part, QdExecValue *r_value) override {
    return QdObjectGetCustomPropertyThroughMessages(object, ctx, set, name, part, r_value);
  }
  bool setCustomProperty(QdObject *object, QdExecContext *ctx, QdNameRef set, QdNameRef name,
                         uint32_t part, QdExecValue *value) override {
    return QdObjectSetCustomPropertyThroughMessages(object, ctx, set, name, part, value);
  }
  void setId(QdObject *object, QdExecContext *ctx, uint32_t newId) override {
    QdObjectSetIdProperty(object, ctx, newId);
  }
  void setName(QdObject *object, QdExecContext *ctx, QdStringRef newName) override {
    QdObjectSetNameProperty(object, ctx, newName);
  }
};

// Static storage keeps the installed pointer valid after the initialiser returns. The class has no
// fields, so one instance can serve all objects and contexts.
TableAccess gTableAccess;

}  // namespace

void QdObjectPropertiesInitialize() {
  gObjectPropertyAccess = &gTableAccess;
  QdObjectMessageSenderInstall();
}
