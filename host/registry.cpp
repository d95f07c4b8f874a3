// Registration: RegisterPluginVersion, PluginRegisterClass and PluginRegisterControl. The records
// are read word by word and checked as the host would take them; the host writes dataOffset and
// one token per event back into them and keeps the declarations.
//
// A record the host cannot take at all (no name, wrong version, bad data size, ...) is refused;
// a member record that is wrong is left out. Both are kBadRecord faults.
#include <cstring>
#include <string>
#include <vector>

#include "host/host_impl.h"

namespace zuno {
namespace {

constexpr int32_t kMaxDataSize = 1 << 20;
constexpr RecordWord kMaxMembers = 1000;

const char* Text(RecordWord word) {
  return reinterpret_cast<const char*>(word);
}

// Zero and kNoFunction both mean there is nothing to call. Property tells them apart: zero is a
// fault there, kNoFunction selects direct field access.
bool IsFunction(RecordWord word) {
  return word != 0 && word != kNoFunction;
}

// The bytes that Get and Set copy for a field of this type. The two must agree, because the range
// check in Property relies on this width.
size_t FieldWidth(TypeKind type) {
  switch (type) {
    case TypeKind::kBoolean:
      return 1;
    case TypeKind::kInteger:
      return sizeof(int32_t);
    default:
      return sizeof(RecordWord);
  }
}

// Turns one library record into a ClassEntry. Each problem becomes a fault and raises a count, and
// callers compare counts to decide whether to drop a member or the whole record. Nothing is
// written to the library's record before Commit.
class RecordReader {
 public:
  RecordReader(Host::Impl& host, ClassEntry& entry) : host_(host), entry_(entry) {}

  void Problem(const std::string& what) {
    host_.AddFault(FaultKind::kBadRecord, Name() + ": " + what);
    ++problems_;
  }
  int problems() const { return problems_; }
  std::string Name() const { return entry_.info.name.empty() ? "(unnamed)" : entry_.info.name; }

  void ExpectZero(const RecordWord* words, int index, const char* record) {
    if (words[index] != 0)
      Problem(std::string(record) + " word " + std::to_string(index) + " is not zero");
  }

  // Resolves a type name of a declaration; false when the host knows no such type.
  bool Resolve(const std::string& name, TypeInfo* out) {
    static const struct {
      const char* name;
      TypeKind kind;
    } kBuiltIn[] = {{"Integer", TypeKind::kInteger},
                    {"Boolean", TypeKind::kBoolean},
                    {"Picture", TypeKind::kPicture},
                    {"Graphics", TypeKind::kGraphics}};
    for (const auto& t : kBuiltIn) {
      if (SameName(name, t.name)) {
        *out = TypeInfo{t.kind, nullptr};
        return true;
      }
    }
    // The class being registered is not yet in the host's list, so a declaration that mentions its
    // own class has to be matched here. The pointer stays good because the entry lives on the heap
    // and only its unique_ptr moves.
    if (SameName(name, entry_.info.name)) {
      *out = TypeInfo{TypeKind::kInstance, &entry_};
      return true;
    }
    // Finds only classes accepted earlier, so a declaration can name another class only if that
    // class was registered first.
    if (const ClassEntry* cls = host_.FindClass(name)) {
      *out = TypeInfo{TypeKind::kInstance, cls};
      return true;
    }
    return false;
  }

  // Expects an empty `out`. On failure it may be left partly filled, and the callers then discard
  // it.
  bool Typed(const std::string& what, const Signature& s, TypedSignature* out) {
    for (const Param& p : s.params) {
      TypeInfo t;
      if (!Resolve(p.type, &t)) {
        Problem(what + ": unknown type \"" + p.type + "\"");
        return false;
      }
      out->params.push_back(t);
    }
    if (!s.result.empty()) {
      if (!Resolve(s.result, &out->result)) {
        Problem(what + ": unknown result type \"" + s.result + "\"");
        return false;
      }
      out->hasResult = true;
    }
    out->kinds = ParamKinds(*out);
    return true;
  }

  void Properties(RecordWord list, RecordWord count) {
    if (!Members(list, count, "properties")) return;
    const RecordWord* words = reinterpret_cast<const RecordWord*>(list);
    for (RecordWord i = 0; i < count; ++i) Property(words + i * property::kWords, i);
  }

  void Methods(RecordWord list, RecordWord count) {
    if (!Members(list, count, "methods")) return;
    const RecordWord* words = reinterpret_cast<const RecordWord*>(list);
    for (RecordWord i = 0; i < count; ++i) Method(words + i * method::kWords, i);
  }

  void Events(RecordWord list, RecordWord count) {
    if (!Members(list, count, "events")) return;
    RecordWord* words = reinterpret_cast<RecordWord*>(list);
    for (RecordWord i = 0; i < count; ++i) Event(words + i * event::kWords, i);
  }

 private:
  // False also for a count of zero, without a fault, so an empty list may have a null pointer. The
  // upper limit is tested first and bounds the loops over the list.
  bool Members(RecordWord list, RecordWord count, const char* what) {
    if (count > kMaxMembers) {
      Problem(std::string(what) + " count " + std::to_string(count) + " is not believable");
      return false;
    }
    if (count > 0 && list == 0) {
      Problem(std::string(what) + " count is " + std::to_string(count) + " but the list is null");
      return false;
    }
    return count > 0;
  }

  void Property(const RecordWord* w, RecordWord index) {
    const std::string where = "property " + std::to_string(index + 1);
    // Problems are gathered rather than ending at the first, so one pass reports several. Any rise
    // above this count leaves the property out at the end.
    const int before = problems_;
    PropertyInfo p;
    if (w[property::kGroupName] != 0) p.group = Text(w[property::kGroupName]);
    if (w[property::kName] == 0) {
      Problem(where + " has no name");
      return;
    }
    p.name = Text(w[property::kName]);
    const std::string what = "property " + p.name;
    if (w[property::kType] == 0) {
      Problem(what + " has no type");
      return;
    }
    p.type = Text(w[property::kType]);
    TypeKind type = TypeKind::kInteger;
    if (p.type == "Integer") {
      type = TypeKind::kInteger;
    } else if (p.type == "Boolean") {
      type = TypeKind::kBoolean;
    } else if (p.type == "Picture") {
      type = TypeKind::kPicture;
    } else {
      // The type stays kInteger here, so the checks below still run with a width of 4 bytes, but
      // the counted problem keeps the property from being stored.
      Problem(what + ": type \"" + p.type + "\" is not Integer, Boolean or Picture");
    }
    p.flags = w[property::kFlags];
    if (p.flags != 0 && p.flags != 2) Problem(what + ": flags " + std::to_string(p.flags));
    p.getter = w[property::kGetter];
    p.setter = w[property::kSetter];
    p.param = w[property::kParam];
    if (p.getter == 0) Problem(what + ": getter word is zero (neither a function nor -1)");
    if (p.setter == 0) Problem(what + ": setter word is zero (neither a function nor -1)");
    p.getterIsFunction = IsFunction(p.getter);
    p.setterIsFunction = IsFunction(p.setter);
    for (int k = property::kParam + 1; k < property::kWords; ++k) ExpectZero(w, k, what.c_str());
    // One accessor of -1 is enough to need a valid field. Get and Set add `param` to the record's
    // address without a check of their own, so the range is settled here. In a 16-byte record an
    // Integer at 12 ends at 16 and fits, while one at 13 ends at 17 and is left out.
    if (!p.getterIsFunction || !p.setterIsFunction) {
      const RecordWord end = p.param + FieldWidth(type);
      if (p.param >= static_cast<RecordWord>(entry_.info.dataSize) || end < p.param ||
          end > static_cast<RecordWord>(entry_.info.dataSize)) {
        Problem(what + ": field at byte " + std::to_string(p.param) + " lies outside the " +
                std::to_string(entry_.info.dataSize) + "-byte record");
      }
    }
    // Only stored properties are compared, so the first good declaration wins and one that was
    // left out does not block a later one of the same name.
    for (const PropertyInfo& other : entry_.info.properties) {
      if (SameName(other.name, p.name)) Problem(what + " is declared twice");
    }
    if (problems_ != before) return;
    // Both lists grow together: Get and Set use one index for the property and its type.
    entry_.info.properties.push_back(std::move(p));
    entry_.propertyTypes.push_back(type);
  }

  void Method(const RecordWord* w, RecordWord index) {
    const std::string where = "method " + std::to_string(index + 1);
    MethodInfo m;
    m.function = w[method::kFunction];
    if (w[method::kDeclaration] == 0) {
      Problem(where + " has no declaration");
      return;
    }
    m.declaration = Text(w[method::kDeclaration]);
    const std::string what = "method \"" + m.declaration + "\"";
    if (!IsFunction(m.function)) {
      Problem(what + " names no function");
      return;
    }
    if (w[1] != 0) Problem(what + ": word 1 is not zero");
    if (!ParseDeclaration(m.declaration, &m.signature)) {
      Problem(what + " does not parse");
      return;
    }
    if (m.signature.params.size() > shapes::kMaxMethodParams) {
      Problem(what + " has more parameters than the host can pass");
      return;
    }
    TypedSignature typed;
    // Typed has already reported the unknown type, so the method is dropped without a second
    // fault.
    if (!Typed(what, m.signature, &typed)) return;
    for (const MethodInfo& other : entry_.info.methods) {
      if (SameName(other.signature.name, m.signature.name)) {
        Problem(what + " is declared twice");
        return;
      }
    }
    // The parsed and the typed form share an index, which Call relies on when it checks arguments
    // against one and calls through the other.
    entry_.info.methods.push_back(std::move(m));
    entry_.methods.push_back(std::move(typed));
  }

  void Event(RecordWord* w, RecordWord index) {
    const std::string where = "event " + std::to_string(index + 1);
    EventInfo e;
    if (w[event::kDeclaration] == 0) {
      Problem(where + " has no declaration");
      return;
    }
    e.declaration = Text(w[event::kDeclaration]);
    const std::string what = "event \"" + e.declaration + "\"";
    if (w[event::kToken] != 0) Problem(what + ": token word is not zero before registration");
    if (!ParseDeclaration(e.declaration, &e.signature)) {
      Problem(what + " does not parse");
      return;
    }
    if (!e.signature.result.empty()) {
      Problem(what + ": events have no result");
      return;
    }
    if (e.signature.params.size() > shapes::kMaxEventParams) {
      Problem(what + " has more parameters than the host can pass");
      return;
    }
    TypedSignature typed;
    if (!Typed(what, e.signature, &typed)) return;
    for (const EventInfo& other : entry_.info.events) {
      if (SameName(other.signature.name, e.signature.name)) {
        Problem(what + " is declared twice");
        return;
      }
    }
    // Numbering goes on from the slots of accepted classes plus those waiting in this record. With
    // 5 taken and 2 waiting, the next event gets slot 7 and the token kTokenBase + 8.
    const int slot = static_cast<int>(host_.eventSlots.size() + pendingSlots_.size());
    if (slot >= shapes::kMaxEventSlots) {
      Problem(what + ": the host has no room for more events");
      return;
    }
    e.token = kTokenBase + static_cast<RecordWord>(slot) + 1;
    // Only the address of the token word is kept for now; Commit writes through it, so the
    // library's record must still be there at that point.
    pendingTokens_.push_back(w + event::kToken);
    pendingSlots_.push_back(slot);
    entry_.info.events.push_back(std::move(e));
    entry_.events.push_back(std::move(typed));
  }

 public:
  // Writes the tokens and takes the event slots; only for a record that is accepted.
  void Commit() {
    // Event appends to the pending lists and to both event lists in one go, so index i means the
    // same event in all of them. Appending to the host's list in this order makes each event's
    // position there equal the slot number its token was built from.
    for (size_t i = 0; i < pendingSlots_.size(); ++i) {
      *pendingTokens_[i] = entry_.info.events[i].token;
      entry_.eventSlots.push_back(pendingSlots_[i]);
      const HostProc trampoline = shapes::EventTrampoline(pendingSlots_[i], entry_.events[i].kinds);
      host_.eventSlots.push_back(Host::Impl::EventSlot{&entry_, i, trampoline});
    }
  }

 private:
  Host::Impl& host_;
  ClassEntry& entry_;
  int problems_ = 0;
  std::vector<RecordWord*> pendingTokens_;
  std::vector<int> pendingSlots_;
};

}  // namespace

// Each departure from the expected call is recorded as a fault, but none of them stops the library
// from going on to register classes.
void Host::Impl::RegisterVersion(int32_t version) {
  ++versionCalls;
  if (versionCalls > 1) AddFault(FaultKind::kContract, "RegisterPluginVersion called again");
  if (version != kInterfaceVersion) {
    AddFault(FaultKind::kContract,
             "RegisterPluginVersion(" + std::to_string(version) + "): the host speaks version 6");
  }
  if (!classes.empty()) {
    AddFault(FaultKind::kContract, "RegisterPluginVersion called after registration");
  }
}

// Null when no accepted class has the name. The result stays valid as the list grows, since the
// list holds pointers to the entries.
ClassEntry* Host::Impl::FindClass(std::string_view name) const {
  for (const auto& c : classes) {
    if (SameName(c->info.name, name)) return c.get();
  }
  return nullptr;
}

// Works in two stages. Problems in the head of the record refuse the class before anything is
// written back. After that, problems only add faults or leave members out, and the class is
// accepted in any case.
void Host::Impl::RegisterRecord(RecordWord* record, bool control) {
  const char* entryName = control ? "PluginRegisterControl" : "PluginRegisterClass";
  if (record == nullptr) {
    AddFault(FaultKind::kNullArgument, std::string(entryName) + " with a null record");
    return;
  }
  auto entry = std::make_unique<ClassEntry>();
  ClassInfo& c = entry->info;
  c.control = control;
  c.record = record;
  // The name is read first so that the faults reported below can carry it.
  if (record[class_record::kName] != 0) c.name = Text(record[class_record::kName]);
  RecordReader in(*this, *entry);
  const char* kind = control ? "ControlRecord" : "ClassRecord";

  // What makes the record unusable: the host refuses the class.
  if (c.name.empty()) in.Problem(std::string(kind) + " has no name");
  if (!c.name.empty() && FindClass(c.name) != nullptr) in.Problem("class registered twice");
  if (record[class_record::kVersion] != static_cast<RecordWord>(kInterfaceVersion)) {
    in.Problem("version word is " + std::to_string(record[class_record::kVersion]) + ", not 6");
  }
  const int sizeWord = control ? control_record::kDataSize : class_record::kDataSize;
  const RecordWord size = record[sizeWord];
  if (size == 0 || size > static_cast<RecordWord>(kMaxDataSize)) {
    in.Problem("dataSize " + std::to_string(size) + " is not believable");
  } else {
    c.dataSize = static_cast<int32_t>(size);
  }
  // The two record layouts keep this word in different places; the chosen index is used again when
  // the offset is written back.
  const int offsetWord = control ? control_record::kDataOffset : class_record::kDataOffset;
  if (record[offsetWord] != 0) in.Problem("dataOffset is not zero before registration");
  RecordWord* hooks = nullptr;
  if (control) {
    hooks = reinterpret_cast<RecordWord*>(record[control_record::kHooks]);
    if (hooks == nullptr) in.Problem("no HookTable");
  }
  // All the head checks run before this return, so one attempt reports every problem among them.
  // Past this point a control's hook table is not null and dataSize is within its limits, which
  // the steps below depend on.
  if (in.problems() > 0) return;

  // Words that must be zero, and the function words.
  if (control) {
    in.ExpectZero(record, 3, kind);
    for (int k = control_record::kDataOffset + 1; k < control_record::kWords; ++k) {
      in.ExpectZero(record, k, kind);
    }
    for (int k = control_record::kWord4; k <= control_record::kWord7; ++k) {
      c.controlWords4to7.push_back(record[k]);
    }
    for (int k = 0; k < hook::kWords; ++k) {
      if (hooks[k] == kNoFunction) in.Problem("hook word " + std::to_string(k) + " is -1");
      // A -1 is stored as 0, so the kept list has a single value for an absent hook.
      c.hooks.push_back(hooks[k] == kNoFunction ? 0 : hooks[k]);
    }
    c.constructor = c.hooks[hook::kConstructor];
    // Needs dataSize to be set already, because Property checks its fields against it.
    in.Properties(record[control_record::kProperties], record[control_record::kPropertyCount]);
    in.Methods(record[control_record::kMethods], record[control_record::kMethodCount]);
    in.Events(record[control_record::kEvents], record[control_record::kEventCount]);
  } else {
    for (int k : {2, 6}) in.ExpectZero(record, k, kind);
    for (int k = class_record::kMethodCount + 1; k < class_record::kWords; ++k) {
      in.ExpectZero(record, k, kind);
    }
    const RecordWord ctor = record[class_record::kConstructor];
    if (ctor == kNoFunction) in.Problem("constructor word is -1");
    // As with the hooks, -1 is reported and then kept as 0, meaning no constructor.
    c.constructor = ctor == kNoFunction ? 0 : ctor;
    in.Properties(record[class_record::kProperties], record[class_record::kPropertyCount]);
    in.Methods(record[class_record::kMethods], record[class_record::kMethodCount]);
  }

  // Accepted: the offset of the library's record inside every instance, distinct per class.
  c.dataOffset = static_cast<RecordWord>(64 * (classes.size() + 1));
  record[offsetWord] = c.dataOffset;
  // The host's event slots now point at the entry, so it must not be dropped after this; the list
  // takes ownership just below.
  in.Commit();
  // Numbers start at 1, which keeps them apart from the 0 that a RefTable entry holds by default.
  entry->number = static_cast<uint32_t>(classes.size() + 1);
  classes.push_back(std::move(entry));
}

// Pictures, graphics and instances all travel as a plain reference. The difference between them
// survives only in TypeInfo, so it has to be checked there, as Fits does, and not by the call
// shape.
shapes::CKind CKindOf(const TypeInfo& type) {
  switch (type.kind) {
    case TypeKind::kInteger:
      return shapes::CKind::kInteger;
    case TypeKind::kBoolean:
      return shapes::CKind::kBoolean;
    default:
      return shapes::CKind::kRef;
  }
}

// One kind per parameter, in declaration order, so that the list lines up with the arguments of a
// call.
std::vector<shapes::CKind> ParamKinds(const TypedSignature& signature) {
  std::vector<shapes::CKind> kinds;
  for (const TypeInfo& t : signature.params) kinds.push_back(CKindOf(t));
  return kinds;
}

}  // namespace zuno
