// The help client of the infobase reader: a help context becomes a topic of the help infobase, which the
// reader (a separate program, started when none runs) shows. Help never reports a failure: when no reader can
// be reached the request is dropped.
#pragma once

#include "dde.h"
#include "wintypes.h"

#include <cstddef>
#include <string>

// One row of the help topic table: a help context and the resource string that names its topic.
struct HelpContextRow {
    DWORD dwContext;
    UINT nTopicString;
};
// The table, searched from the first row; the first row also serves every context no row names.
extern const HelpContextRow HelpContexts[];
extern const size_t HelpContextCount;

// The topic string of a help context (a form's context is reduced to its template's first).
UINT HelpTopicStringOf(DWORD dwContext);

// Shows the topic of a help context.
void NFOHelp(DWORD dwContext);
// Sends one request to the reader: the infobase (NULL or shorter than two characters: the program's own),
// the flag and the topic request. Non-zero when the reader accepted it.
BOOL VelmorHelp(const char* pszInfobase, BOOL bFlag, const char* pszRequest);
// The conversation with the reader's system topic, connecting (and starting the reader) when there is none.
HCONV VelmorHelpConnect();
HDDEDATA VelmorHelpDDECallback(UINT uType, UINT uFmt, HCONV hconv, HSZ hsz1, HSZ hsz2, HDDEDATA hdata,
                               ULONG_PTR dwData1, ULONG_PTR dwData2);
// The reader's executable as the registry names it; *pcbPath is the buffer size. TRUE when the value was read.
BOOL VelmorHelpFindExecutable(char* pszPath, DWORD* pcbPath);
// The help infobase beside the module; *pcbPath is the buffer size in, the path's length out. TRUE when the
// file exists.
BOOL VelmorHelpFindInfobase(HMODULE hModule, char* pszPath, DWORD* pcbPath);

// The execute command for the reader, with its terminating NUL.
std::string VelmorHelpCommand(const char* pszInfobase, BOOL bFlag, const char* pszRequest);
// A topic request: the format's first "%s" replaced by the topic, "%%" read as "%"; nothing else of the
// format has a meaning.
std::string FillTopicRequest(const char* pszFormat, const char* pszTopic);

// Ends the conversation with the reader and the DDE client instance, if help ever started them.
// Called once by the application's shut-down; harmless when help was never used.
void NFOHelpExit();

// For tests: how long a started reader is waited for until it serves (30000 ms unless changed).
void VelmorHelpSetStartWait(DWORD dwMilliseconds);
