// The administrator test (the built-in Administrators group among the token's groups) and the
// access step that lets every local user read and write a shared file.
#include "platform/win32/Win32Api.h"

#include <cstddef>
#include <vector>

#include "platform/win32/Handles.h"
#include "platform/win32/SystemServices.h"

namespace win32 {

namespace {
// The group list is read into a buffer of this size; a longer list counts as "not an
// administrator" rather than being read again.
constexpr DWORD kGroupBuffer = 1024;

UniqueSid BuiltinSid(DWORD firstAuthority, DWORD secondAuthority, BYTE count) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  UniqueSid sid;
  if (!::AllocateAndInitializeSid(&nt, count, firstAuthority, secondAuthority, 0, 0, 0, 0, 0, 0,
                                  sid.Out()))
    return UniqueSid();
  return sid;
}

UniqueSid Administrators() {
  return BuiltinSid(SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 2);
}

UniqueHandle OpenQueryToken() {
  UniqueHandle token;
  // Open as self: the check runs in the process's own context even while impersonating.
  if (::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, token.Out())) return token;
  if (::GetLastError() != ERROR_NO_TOKEN) return UniqueHandle();
  if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Out())) return token;
  return UniqueHandle();
}
}  // namespace

bool Security::CheckIsAdmin() {
  std::vector<std::byte> buffer;
  {
    const UniqueHandle token = OpenQueryToken();
    if (!token) return false;
    buffer.resize(kGroupBuffer);
    DWORD needed = 0;
    if (!::GetTokenInformation(token.Get(), TokenGroups, buffer.data(), kGroupBuffer, &needed))
      return false;
  }
  const UniqueSid admins = Administrators();
  if (!admins) return false;
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
  // Every group counts, whatever its attributes (deny-only included).
  for (DWORD i = 0; i < groups->GroupCount; ++i)
    if (::EqualSid(groups->Groups[i].Sid, admins.Get())) return true;
  return false;
}

bool Security::ResetFileAccess(const std::string& path) {
  const UniqueSid users = BuiltinSid(SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 2);
  const UniqueSid admins = Administrators();
  const UniqueSid system = BuiltinSid(SECURITY_LOCAL_SYSTEM_RID, 0, 1);
  if (!users || !admins || !system) return false;

  struct Grant {
    PSID sid;
    DWORD access;
  };
  const Grant grants[] = {
      {users.Get(), FILE_GENERIC_READ | FILE_GENERIC_WRITE},
      {admins.Get(), FILE_ALL_ACCESS},
      {system.Get(), FILE_ALL_ACCESS},
  };
  DWORD aclSize = sizeof(ACL);
  for (const Grant& g : grants)
    aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + ::GetLengthSid(g.sid);
  // DWORD elements keep the list aligned as the system requires.
  std::vector<DWORD> aclBuffer((aclSize + sizeof(DWORD) - 1) / sizeof(DWORD));
  auto* acl = reinterpret_cast<PACL>(aclBuffer.data());
  if (!::InitializeAcl(acl, aclSize, ACL_REVISION)) return false;
  for (const Grant& g : grants)
    if (!::AddAccessAllowedAce(acl, ACL_REVISION, g.access, g.sid)) return false;

  SECURITY_DESCRIPTOR descriptor{};
  if (!::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE))
    return false;
  // Only the access list changes; owner, group and audit list stay as they are.
  return ::SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, &descriptor) != FALSE;
}

}  // namespace win32
