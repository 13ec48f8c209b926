// Property tables, property access and the object base properties: what other engine libraries
// may use.
#pragma once

#include "engine/properties/card_list.h"
#include "engine/properties/global_property_table.h"
#include "engine/properties/local_url.h"
#include "engine/properties/named_color.h"
#include "engine/properties/object_geometry_properties.h"
#include "engine/properties/properties_list.h"
#include "engine/properties/property_expression.h"
#include "engine/properties/property_services.h"
#include "engine/properties/property_table.h"

// Makes the library's property access the objects' own; called at start-up, after the script
// core has started.
void QdObjectPropertiesInitialize();
// Lets the object model send messages with parameter values; part of the initialisation.
void QdObjectMessageSenderInstall();
// Sends the message with the values as its parameters and leaves the result its handlers set,
// as a handler answering for the engine (a URL message) hands it back to the caller.
QdExecStatus QdObjectSendMessageKeepingResult(QdObject *object, QdNameRef message,
                                              const QdValueRef *values, uint32_t count);
// The properties every control adds to the object's: margins, tooltips and bitmap effects.
const QdPropertyTable *QdControlPropertyTable();
