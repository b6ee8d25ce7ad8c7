// One copy of the program per data folder: the marker another copy holds
// refuses this one, also when that copy runs with other rights (elevated,
// say) and this one may not open its marker.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "frame/single_instance.h"
#include "support/test_env.h"

namespace {

// A marker of the folder as another copy holds it; with noAccess, one that
// grants this process nothing (an empty access list).
HANDLE HoldMarker(const std::string& folder, bool noAccess)
{
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    ACL empty;
    InitializeAcl(&empty, sizeof empty, ACL_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, &empty, FALSE);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    return CreateFileMappingA(INVALID_HANDLE_VALUE, noAccess ? &attributes : nullptr, PAGE_READWRITE, 0, 64,
                              InstanceObjectName(folder.c_str()).c_str());
}

TEST(SingleInstance, AMarkerHeldByAnotherCopyRefusesThisOneWhateverItsRights)
{
    for (bool noAccess : {false, true}) {
        SCOPED_TRACE(noAccess ? "a marker this copy may not open" : "a marker this copy may open");
        const std::string folder = MakeTempFolder("instance");
        HANDLE marker = HoldMarker(folder, noAccess);
        ASSERT_NE(marker, nullptr);
        HWND running = reinterpret_cast<HWND>(1);
        EXPECT_FALSE(ClaimDataFolder(folder.c_str(), &running));
        EXPECT_EQ(running, nullptr) << "no window announced";
        CloseHandle(marker);
    }
    // A folder no copy holds is claimed.
    HWND running = nullptr;
    EXPECT_TRUE(ClaimDataFolder(MakeTempFolder("instance").c_str(), &running));
}

}  // namespace
