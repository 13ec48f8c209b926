// What opening, closing and navigation ask of the dispatcher: the open-stack list kept in
// window order, the stack's external libraries loaded while it is open, and stacks found by
// name beyond the asking stack's own tree.
#include "engine/stack/dispatch.h"
#include "engine/stack/open_stack_list.h"

namespace {

class DispatchNavigation final : public QdStackNavigationServices {
 public:
  void stackOpened(QdStack *stack) override {
    gOpenStacks.add(stack);
    gOpenStacks.updateWindowEnabling(nullptr);
    stack->loadExternals();
  }
  void stackClosed(QdStack *stack) override {
    gOpenStacks.remove(stack);
    gOpenStacks.updateWindowEnabling(stack);
    stack->unloadExternals();
  }
  // A stack opens editable when the dispatcher allows it, forced as opening asks.
  bool isEditingAllowed() override {
    return gDispatch == nullptr || gDispatch->isEditingAllowed(true);
  }
  QdStack *findStackByName(QdStack *from, QdStringRef name) override {
    if (QdStack *own = QdStackNavigationServices::findStackByName(from, name)) return own;
    QdAutoRef<QdNameRef> stackName;
    if (gDispatch == nullptr || name == nullptr || !QdNameCreate(name, &stackName)) return nullptr;
    return gDispatch->findStackByName(stackName, from);
  }
};

DispatchNavigation gDispatchNavigation;

}  // namespace

void QdDispatchInstallNavigation() {
  gStackNavigationServices = &gDispatchNavigation;
}
