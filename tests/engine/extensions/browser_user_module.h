// A library extension that uses the browser module: it looks a factory up by name and passes a
// text through a browser list, calling the library's functions through the module's foreign
// handlers.
#pragma once

inline const char kBrowserUser[] = R"(module browser.user kind 2
dependency com.zortavel.extensions.libnavkit
dependency com.zortavel.foreign
import factoryGet from com.zortavel.extensions.libnavkit handler QdBrowserFactoryGet
import listCreate from com.zortavel.extensions.libnavkit handler QdBrowserListCreate
import listAppend from com.zortavel.extensions.libnavkit handler QdBrowserListAppendUTF8String
import listGet from com.zortavel.extensions.libnavkit handler QdBrowserListGetUTF8String
import listRelease from com.zortavel.extensions.libnavkit handler QdBrowserListRelease
import Pointer from com.zortavel.foreign type Pointer
type any.t foreign "QdAnyTypeInfo"
type Pointer.t defined Pointer
type opointer.t optional Pointer.t
type string.t foreign "QdStringTypeInfo"
type find.type handler (in pId as string.t) returns any.t
type echo.type handler (in pText as string.t) returns any.t
value zero 0
handler findFactory find.type
  local found as any.t
  local factory as opointer.t
  invoke factoryGet found pId factory
  return found
end
handler echoThroughList echo.type
  local list as Pointer.t
  local size as any.t
  local ignored as any.t
  local text as any.t
  local index as any.t
  assign-constant size zero
  assign-constant index zero
  invoke listCreate ignored list size
  invoke listAppend ignored list pText
  invoke listGet ignored list index text
  invoke listRelease ignored list
  return text
end
export findFactory
export echoThroughList
)";
