// The clipboard and drag function classes: "the clipboard" names the kind of data the system
// clipboard holds; "the dragSource" and "the dragDestination" are the long ids of the objects
// a drag started from and dropped on, or empty. Parameters in the call form are error 141.
#pragma once

// Registers the classes with the function factory.
void QdSyntaxRegisterPasteboardFunctions();
