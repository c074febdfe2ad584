// The help client of the infobase reader, as far as the rest of the program calls it.
#pragma once

// Ends the conversation with the reader and the DDE client instance, if help ever started them.
// Called once by the application's shut-down; harmless when help was never used.
void NFOHelpExit();
