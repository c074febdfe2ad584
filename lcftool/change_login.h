// The login a changing lcftool command makes with the first password line: level 1, or level 2 where the
// change allows it.
#pragma once

#include <string>

#include "rmapi.h"

class StoreSession;
class OpenControlFile;
struct Membership;

enum class LoginNeed { Level1, Level1Or2 };

// Logs in to the open file with password: at level 1, else (when need allows) at level 2. Returns the level
// (1 or 2), or 0 with error set to a sentence naming the file.
int LoginForChange(HLCF handle, const std::string& lcfPath, const char* password, LoginNeed need, std::string& error);

// The member a change names, for messages: user "Ann" or infobase "/srv/ledger.nfo".
std::string MemberText(const Membership& membership);

// Starts the store, opens the control file and logs in as a change of the membership needs (level 1, or level
// 2 for a user). False with error set to the sentence to show; a refused login is prefixed with refused.
bool OpenForMembershipChange(StoreSession& store, OpenControlFile& file, const std::string& lcfPath, const char* login,
                             const Membership& membership, const std::string& refused, std::string& error);
