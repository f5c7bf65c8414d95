// The host's protected store of secrets (remembered passwords and the like).
//
// Secrets live apart from the configuration files, in a store only the user who
// runs the terminal can read: "<home>locache/secrets/verdan.secrets", a folder of
// mode 0700 holding a file of mode 0600, replaced atomically on every change and
// never created with wider permissions. A store whose permissions were widened
// is narrowed again before it is read or written. Names are free text
// ("northsea/password").
#pragma once

#include <string>

#include "host/Types.h"

namespace Quillon {
namespace Host {

class SecretStore {
 public:
  // Stores (replaces) a secret. False when the store cannot be written.
  static bool Put(const std::string& name, const std::string& secret);
  // The secret, false when there is none.
  static bool Get(const std::string& name, std::string& secret);
  // Removes a secret (true when it is gone afterwards).
  static bool Remove(const std::string& name);
  // Where the store of the current installation (__main_home__) lives.
  static std::string StorePath();
};

}  // namespace Host
}  // namespace Quillon
