/* The network-user library: the name of the user behind a path. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the user name for pszPath into pszUser (cbUser bytes, NUL included): with a path, the owner of the
   file there (its numeric user id when the system has no name for it); with NULL or "", the user this
   process runs as. The name is at most 31 bytes, cut at a character boundary, and always NUL-terminated
   (empty when no name could be found). Returns 0 on success, otherwise an errno value. */
int VMNet_GetUser(const char* pszPath, char* pszUser, int cbUser);

#ifdef __cplusplus
}
#endif
