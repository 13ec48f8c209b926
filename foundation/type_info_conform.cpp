// Resolution of type informations through aliases, named and optional types, conformance of
// one type to another: the check the virtual machine applies to arguments and results.
#include "foundation/api/error.h"
#include "foundation/api/string.h"
#include "foundation/type_info.h"

namespace {

// Walks a base chain from start: the bases of custom and foreign types, through the bound
// types of named types. True when the chain reaches wanted before kQdNullTypeInfo.
bool QdTypeInfoBaseChainReaches(QdTypeInfoRef start, QdTypeInfoRef wanted) {
  if (wanted == nullptr) return false;
  QdTypeInfoRef current = start;
  for (uint32_t step = 0; step < kQdTypeInfoMaxChainLength; step++) {
    if (current == wanted) return true;
    if (current == nullptr || current == kQdNullTypeInfo) return false;
    QdTypeInfoRef type = QdTypeInfoBoundOrSelf(current);
    if (type == nullptr) return false;
    switch (QdTypeInfoKindOf(type)) {
      case kQdTypeInfoKindCustom:
        current = type->custom.base_type;
        break;
      case kQdTypeInfoKindForeign:
        current = type->foreign.descriptor.baseType;
        break;
      default:
        return false;
    }
  }
  return false;
}

QdTypeInfoRef QdTypeInfoBridgeOf(const QdResolvedTypeInfo *resolved) {
  return resolved->type->foreign.descriptor.bridgeType;
}

bool QdHandlerTypeInfosConform(QdTypeInfoRef source, QdTypeInfoRef target) {
  if (source->handler.parameter_count != target->handler.parameter_count) return false;
  if (!QdTypeInfoConforms(source->handler.return_type, target->handler.return_type)) return false;
  for (uint32_t i = 0; i < source->handler.parameter_count; i++) {
    const QdHandlerTypeFieldInfo &from = source->handler.parameters[i];
    const QdHandlerTypeFieldInfo &to = target->handler.parameters[i];
    if (from.mode != to.mode) return false;
    bool passes_in =
        from.mode == kQdHandlerTypeFieldModeIn || from.mode == kQdHandlerTypeFieldModeInOut;
    bool passes_out =
        from.mode == kQdHandlerTypeFieldModeOut || from.mode == kQdHandlerTypeFieldModeInOut;
    if (passes_in && !QdTypeInfoConforms(from.type, to.type)) return false;
    if (passes_out && !QdTypeInfoConforms(to.type, from.type)) return false;
  }
  return true;
}

}  // namespace

extern "C" {

bool QdTypeInfoResolveQuietly(QdTypeInfoRef type, QdResolvedTypeInfo *r_resolved,
                              QdTypeInfoRef *r_unbound) {
  bool is_optional = false;
  for (uint32_t step = 0; step < kQdTypeInfoMaxChainLength; step++) {
    switch (QdTypeInfoKindOf(type)) {
      case kQdTypeInfoKindAlias:
        type = type->alias.target;
        continue;
      case kQdTypeInfoKindOptional:
        is_optional = true;
        type = type->optional.base_type;
        continue;
      case kQdTypeInfoKindNamed:
        if (type->named.bound_type == nullptr) {
          *r_unbound = type;
          return false;
        }
        *r_resolved = {is_optional, type, type->named.bound_type};
        return true;
      default:
        *r_resolved = {is_optional, nullptr, type};
        return true;
    }
  }
  // Only a chain of optional and alias types that loops through a named binding gets here.
  *r_unbound = type;
  return false;
}

bool QdTypeInfoResolve(QdTypeInfoRef type, QdResolvedTypeInfo *r_resolved) {
  QdTypeInfoRef unbound;
  if (QdTypeInfoResolveQuietly(type, r_resolved, &unbound)) return true;
  return QdTypeInfoThrowGeneric("Can't resolve typeinfo: not bound");
}

bool QdTypeInfoConforms(QdTypeInfoRef source, QdTypeInfoRef target) {
  if (source == target) return true;
  QdResolvedTypeInfo resolved_source, resolved_target;
  if (!QdTypeInfoResolve(source, &resolved_source) || !QdTypeInfoResolve(target, &resolved_target))
    return false;
  return QdResolvedTypeInfoConforms(&resolved_source, &resolved_target);
}

bool QdResolvedTypeInfoConforms(const QdResolvedTypeInfo *source,
                                const QdResolvedTypeInfo *target) {
  if (source->named_type != nullptr && source->named_type == target->named_type) return true;
  // Any accepts everything, the undefined type included.
  if (target->named_type != nullptr && target->named_type == kQdAnyTypeInfo) return true;
  if (source->named_type != nullptr && source->named_type == kQdNullTypeInfo)
    return target->is_optional;

  QdTypeInfoKind source_kind = QdTypeInfoKindOf(source->type);
  QdTypeInfoKind target_kind = QdTypeInfoKindOf(target->type);
  if (source_kind == kQdTypeInfoKindForeign) {
    QdTypeInfoRef bridge = QdTypeInfoBridgeOf(source);
    bool has_bridge = bridge != nullptr && bridge != kQdNullTypeInfo;
    if (has_bridge && target_kind == kQdTypeInfoKindForeign && bridge == QdTypeInfoBridgeOf(target))
      return true;
    if (has_bridge && bridge == target->named_type) return true;
    return QdTypeInfoBaseChainReaches(source->type, target->named_type);
  }
  if (target_kind == kQdTypeInfoKindForeign) {
    QdTypeInfoRef bridge = QdTypeInfoBridgeOf(target);
    return bridge != nullptr && bridge != kQdNullTypeInfo && bridge == source->named_type;
  }
  if (source_kind == kQdTypeInfoKindRecord) return false;
  if (source_kind == kQdTypeInfoKindCustom)
    return QdTypeInfoBaseChainReaches(source->type, target->named_type);
  if (source_kind == kQdTypeInfoKindHandler && target_kind == kQdTypeInfoKindHandler)
    return QdHandlerTypeInfosConform(source->type, target->type);
  return false;
}

}  // extern "C"
