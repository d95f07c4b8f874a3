// libFuzzer builds only: loading the plug-ins (the real one and the one it is compared with)
// afresh for every input without unloading them.
//
// The host emulator loads a plug-in at the start of every host and unloads it at the end, so
// that each host meets a plug-in that has cached nothing. libFuzzer cannot follow a library
// that goes away: it reads the coverage counters of every instrumented module after each input,
// and an unloaded module's counters are gone. So here the first load is real and every later
// "load" of the plug-in restores its writable data (.data, .bss and the rest of its writable
// segment past RELRO) to the state it had right after that first load, which is exactly the
// state a fresh load gives; "unloading" it does nothing. The coverage counters are left alone.
//
// Statics that the plug-in made while it ran (function-local objects with destructors) are
// destroyed first, through the C++ runtime's exit list for the plug-in, as unloading does.
//
// The emulator's calls of dlopen and dlclose reach these functions through the linker's --wrap.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/harness.h"

extern "C" void* __real_dlopen(const char* path, int flags);
extern "C" int __real_dlclose(void* handle);
extern "C" void __cxa_finalize(void* dso);

namespace {

struct Range {
  uintptr_t start;
  uintptr_t end;
};

// A plug-in as it was right after its first load.
struct Loaded {
  std::string path;
  void* handle = nullptr;
  void* dsoHandle = nullptr;  // the plug-in's __dso_handle: its key in the exit list
  std::vector<Range> ranges;
  std::vector<std::vector<uint64_t>> saved;
};

std::vector<Loaded>& Plugins() {
  static std::vector<Loaded> plugins;
  return plugins;
}

// Word by word and unseen by the address sanitizer: the segment holds the redzones around the
// library's globals, which must be copied like every other byte.
__attribute__((no_sanitize("address"))) void CopyWords(volatile uint64_t* to,
                                                       const volatile uint64_t* from, size_t n) {
  for (size_t i = 0; i < n; ++i) to[i] = from[i];
}

// From the file's section headers: its sections of coverage counters and the place of its
// __dso_handle, as offsets from the load address.
struct FileFacts {
  std::vector<Range> counters;
  uintptr_t dsoHandle = 0;
};

FileFacts ReadFacts(const char* path) {
  FileFacts facts;
  std::vector<Range>& out = facts.counters;
  std::ifstream in(path, std::ios::binary);
  Elf64_Ehdr eh{};
  if (!in.read(reinterpret_cast<char*>(&eh), sizeof eh) || eh.e_shentsize != sizeof(Elf64_Shdr)) {
    return facts;
  }
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  in.seekg(static_cast<std::streamoff>(eh.e_shoff));
  if (!in.read(reinterpret_cast<char*>(sections.data()),
               static_cast<std::streamsize>(sections.size() * sizeof(Elf64_Shdr))) ||
      eh.e_shstrndx >= sections.size()) {
    return facts;
  }
  const Elf64_Shdr& names = sections[eh.e_shstrndx];
  std::string table(names.sh_size, '\0');
  in.seekg(static_cast<std::streamoff>(names.sh_offset));
  in.read(table.data(), static_cast<std::streamsize>(table.size()));
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_name < table.size() && std::strcmp(table.c_str() + s.sh_name, "__sancov_cntrs") == 0) {
      out.push_back({s.sh_addr, s.sh_addr + s.sh_size});
    }
  }
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_type != SHT_SYMTAB || s.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[s.sh_link];
    std::string symbolNames(strings.sh_size, '\0');
    in.seekg(static_cast<std::streamoff>(strings.sh_offset));
    in.read(symbolNames.data(), static_cast<std::streamsize>(symbolNames.size()));
    std::vector<Elf64_Sym> symbols(s.sh_size / sizeof(Elf64_Sym));
    in.seekg(static_cast<std::streamoff>(s.sh_offset));
    in.read(reinterpret_cast<char*>(symbols.data()),
            static_cast<std::streamsize>(symbols.size() * sizeof(Elf64_Sym)));
    for (const Elf64_Sym& sym : symbols) {
      if (sym.st_name < symbolNames.size() &&
          std::strcmp(symbolNames.c_str() + sym.st_name, "__dso_handle") == 0) {
        facts.dsoHandle = sym.st_value;
      }
    }
  }
  return facts;
}

struct Search {
  const char* path;
  std::vector<Range> writable;
  uintptr_t dsoHandle = 0;
};

int FindWritable(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  if (info->dlpi_name == nullptr || std::strcmp(info->dlpi_name, search->path) != 0) return 0;
  uintptr_t relroEnd = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    if (p.p_type == PT_GNU_RELRO) relroEnd = info->dlpi_addr + p.p_vaddr + p.p_memsz;
  }
  const FileFacts facts = ReadFacts(search->path);
  const std::vector<Range>& counters = facts.counters;
  if (facts.dsoHandle != 0) search->dsoHandle = info->dlpi_addr + facts.dsoHandle;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    if (p.p_type != PT_LOAD || (p.p_flags & PF_W) == 0) continue;
    uintptr_t start = info->dlpi_addr + p.p_vaddr;
    const uintptr_t end = (start + p.p_memsz) & ~uintptr_t{7};
    if (relroEnd > start && relroEnd < end) start = relroEnd;
    start = (start + 7) & ~uintptr_t{7};
    // The segment without the counters, in pieces.
    for (const Range& c : counters) {
      const uintptr_t cs = (info->dlpi_addr + c.start) & ~uintptr_t{7};
      const uintptr_t ce = (info->dlpi_addr + c.end + 7) & ~uintptr_t{7};
      if (ce <= start || cs >= end) continue;
      if (cs > start) search->writable.push_back({start, cs});
      start = ce;
    }
    if (start < end) search->writable.push_back({start, end});
  }
  return 1;
}

bool IsPlugin(const char* path) {
  return path != nullptr && (std::strcmp(path, fuzz::PluginPath()) == 0 ||
                             std::strcmp(path, fuzz::ReferencePath()) == 0);
}

Loaded* Find(const char* path) {
  for (Loaded& p : Plugins()) {
    if (p.path == path) return &p;
  }
  return nullptr;
}

// Back to the state of the first load: statics made since destroyed, writable data restored.
void Restore(const Loaded& p) {
  if (p.dsoHandle != nullptr) __cxa_finalize(p.dsoHandle);
  for (size_t i = 0; i < p.ranges.size(); ++i) {
    CopyWords(reinterpret_cast<volatile uint64_t*>(p.ranges[i].start), p.saved[i].data(),
              p.saved[i].size());
  }
}

void* FirstLoad(const char* path, int flags) {
  void* handle = __real_dlopen(path, flags);
  if (handle == nullptr) return nullptr;
  Search search{path, {}};
  dl_iterate_phdr(FindWritable, &search);
  if (search.writable.empty() || search.dsoHandle == 0) {
    fuzz::Fail(std::string("plug-in reload: no writable segment or no __dso_handle found in ") +
               path);
  }
  Loaded p;
  p.path = path;
  p.handle = handle;
  p.dsoHandle = reinterpret_cast<void*>(search.dsoHandle);
  p.ranges = search.writable;
  for (const Range& r : p.ranges) {
    std::vector<uint64_t> copy((r.end - r.start) / 8);
    CopyWords(copy.data(), reinterpret_cast<const volatile uint64_t*>(r.start), copy.size());
    p.saved.push_back(std::move(copy));
  }
  Plugins().push_back(std::move(p));
  return handle;
}

}  // namespace

extern "C" void* __wrap_dlopen(const char* path, int flags) {
  if (!IsPlugin(path)) return __real_dlopen(path, flags);
  // Never loaded as far as the emulator can tell, so it loads this path and no private copy.
  if ((flags & RTLD_NOLOAD) != 0) return nullptr;
  if (const Loaded* p = Find(path)) {
    Restore(*p);
    return p->handle;
  }
  return FirstLoad(path, flags);
}

extern "C" int __wrap_dlclose(void* handle) {
  for (const Loaded& p : Plugins()) {
    if (handle != nullptr && handle == p.handle) return 0;
  }
  return __real_dlclose(handle);
}
