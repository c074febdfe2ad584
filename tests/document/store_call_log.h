// Which rights-store functions the code under test called, in order. The test executable defines the RM_
// functions itself; each notes its name and passes the call on to the store library unchanged.
#pragma once

#include <string>
#include <vector>

const std::vector<std::string>& StoreCalls();
void ClearStoreCalls();
int CountStoreCalls(const std::string& name);
