// The private half of the account service's demo key pair (demo data, keys/README.md), compiled in
// from keys/account-service-demo-private.pem at build time. Read by the account service only.
#pragma once

namespace demo {
extern const char kAccountServicePrivateKey[];
}
