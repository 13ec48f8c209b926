// The command-line record's start-up (clears the name and the arguments) and shutdown
// (releases them); the file name outlives both.
#pragma once

void QdSCommandLineInitialize(void);
void QdSCommandLineFinalize(void);
