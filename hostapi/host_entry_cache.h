// Forgetting the resolver and every cached host entry, as if the library had just been loaded.
// The host never needs this (the export is its only way in); tests that play several hosts
// against the library's objects in one process do.
#pragma once

namespace blitfield {

void ForgetHostEntries() noexcept;

}  // namespace blitfield
