// Properties and methods by name, through the records: a -1 accessor word means the host reads
// or writes the field itself at `param` bytes into the library's record; a function is called
// with the instance and `param` (and the value) in the exact shape of the property's type.
// Methods are called in the shape their declaration text gives.
//
// A test that asks for something the declarations do not allow (an unknown name, a dead object,
// an argument of the wrong kind) gets std::invalid_argument: that is a fault of the test, which
// the host language would not even compile.
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/host_impl.h"

namespace zuno {
namespace {

[[noreturn]] void Refuse(const std::string& what) {
  throw std::invalid_argument(what);
}

const char* TypeName(TypeKind kind) {
  switch (kind) {
    case TypeKind::kInteger:
      return "Integer";
    case TypeKind::kBoolean:
      return "Boolean";
    case TypeKind::kPicture:
      return "Picture";
    case TypeKind::kGraphics:
      return "Graphics";
    case TypeKind::kInstance:
      return "an instance";
  }
  return "?";
}

// Whether `value` may stand where `type` is declared; references must be null or alive.
bool Fits(const Host::Impl& host, const TypeInfo& type, const Value& value) {
  switch (type.kind) {
    case TypeKind::kInteger:
      return value.kind == Value::Kind::kInteger;
    case TypeKind::kBoolean:
      return value.kind == Value::Kind::kBoolean;
    default:
      break;
  }
  if (value.kind != Value::Kind::kRef) return false;
  if (value.ref == nullptr) return true;
  const Object* o = host.Find(value.ref);
  if (o == nullptr) return false;
  switch (type.kind) {
    case TypeKind::kPicture:
      return o->kind == ObjectKind::kPicture;
    case TypeKind::kGraphics:
      return o->kind == ObjectKind::kGraphics;
    default:
      return o->kind == ObjectKind::kInstance && o->cls == type.cls;
  }
}

// What a live object is: "a picture", "a Sprite".
std::string ObjectText(const Object& o) {
  if (o.kind == ObjectKind::kPicture) return "a picture";
  if (o.kind == ObjectKind::kGraphics) return "a graphics";
  return "a " + o.cls->info.name;
}

// Why `value` may not stand where `type` (spelt `typeName`) is declared, once Fits said so.
std::string Misfit(const Host::Impl& host, const TypeInfo& type, const std::string& typeName,
                   const Value& value) {
  switch (value.kind) {
    case Value::Kind::kString:
      return "the value is the string \"" + std::string(value.text != nullptr ? value.text : "") +
             "\", not " + typeName + " (a string converts to neither Boolean nor Integer)";
    case Value::Kind::kNone:
      return "no value, not " + typeName;
    case Value::Kind::kInteger:
      return "the value is an Integer, not " + typeName;
    case Value::Kind::kBoolean:
      return "the value is a Boolean, not " + typeName;
    case Value::Kind::kRef:
      break;
  }
  const Object* o = host.Find(value.ref);
  if (type.kind == TypeKind::kInteger || type.kind == TypeKind::kBoolean) {
    return "the value is a reference (" + host.DescribeGone(value.ref) + "), not " + typeName;
  }
  if (o == nullptr) {
    return "the value " + host.DescribeGone(value.ref) + " is not a live " + typeName;
  }
  return "the value " + host.Describe(value.ref) + " is " + ObjectText(*o) + ", not " + typeName;
}

Object* LiveInstance(const Host::Impl& host, Ref ref, const char* what, std::string_view name) {
  Object* o = host.FindKind(ref, ObjectKind::kInstance);
  if (o == nullptr) {
    Refuse(std::string(what) + " " + std::string(name) + ": " + host.DescribeGone(ref) +
           " is not a live instance");
  }
  return o;
}

size_t FindProperty(const ClassEntry& cls, std::string_view name) {
  for (size_t i = 0; i < cls.info.properties.size(); ++i) {
    if (SameName(cls.info.properties[i].name, name)) return i;
  }
  Refuse(cls.info.name + " has no property " + std::string(name));
}

}  // namespace

Value Host::Impl::Get(Ref ref, std::string_view property) {
  Object* o = LiveInstance(*this, ref, "Get", property);
  const ClassEntry& cls = *o->cls;
  const size_t i = FindProperty(cls, property);
  const PropertyInfo& p = cls.info.properties[i];
  const TypeKind type = cls.propertyTypes[i];
  const int32_t param = static_cast<int32_t>(p.param);
  Value v;
  if (p.getterIsFunction) {
    AddUse(ref);
    EnterPlugin(ref, "get ", p.name);
    switch (type) {
      case TypeKind::kInteger:
        v = Value(reinterpret_cast<IntegerGetterFn>(p.getter)(ref, param));
        break;
      case TypeKind::kBoolean:
        v = Value(reinterpret_cast<BooleanGetterFn>(p.getter)(ref, param) != 0);
        break;
      default:
        v = Value(reinterpret_cast<PictureGetterFn>(p.getter)(ref, param));
        break;
    }
    LeavePlugin();
    DropUse(ref);
  } else {
    const uint8_t* field = o->block.get() + o->dataOffset + p.param;
    if (type == TypeKind::kInteger) {
      int32_t n = 0;
      std::memcpy(&n, field, sizeof n);
      v = Value(n);
    } else if (type == TypeKind::kBoolean) {
      v = Value(*field != 0);
    } else {
      RecordWord word = 0;
      std::memcpy(&word, field, sizeof word);
      v = Value(reinterpret_cast<Ref>(word));
    }
  }
  if (type == TypeKind::kPicture && v.ref != nullptr &&
      FindKind(v.ref, ObjectKind::kPicture) == nullptr) {
    AddFault(FaultKind::kDeadRef, cls.info.name + "." + p.name + " of " + Describe(ref) +
                                      " holds " + Describe(v.ref) + ", not a live picture");
  }
  return v;
}

void Host::Impl::Set(Ref ref, std::string_view property, const Value& value) {
  Object* o = LiveInstance(*this, ref, "Set", property);
  const ClassEntry& cls = *o->cls;
  const size_t i = FindProperty(cls, property);
  const PropertyInfo& p = cls.info.properties[i];
  const TypeKind type = cls.propertyTypes[i];
  if (!Fits(*this, TypeInfo{type, nullptr}, value)) {
    Refuse("Set " + cls.info.name + "." + p.name + " (" + TypeName(type) +
           "): " + Misfit(*this, TypeInfo{type, nullptr}, TypeName(type), value));
  }
  const int32_t param = static_cast<int32_t>(p.param);
  if (p.setterIsFunction) {
    AddUse(ref);
    EnterPlugin(ref, "set ", p.name);
    switch (type) {
      case TypeKind::kInteger:
        reinterpret_cast<IntegerSetterFn>(p.setter)(ref, param, value.integer);
        break;
      case TypeKind::kBoolean:
        reinterpret_cast<BooleanSetterFn>(p.setter)(ref, param, value.boolean ? 1 : 0);
        break;
      default:
        reinterpret_cast<PictureSetterFn>(p.setter)(ref, param, value.ref);
        break;
    }
    LeavePlugin();
    DropUse(ref);
    return;
  }
  uint8_t* field = o->block.get() + o->dataOffset + p.param;
  if (type == TypeKind::kInteger) {
    std::memcpy(field, &value.integer, sizeof value.integer);
  } else if (type == TypeKind::kBoolean) {
    *field = value.boolean ? 1 : 0;
  } else {
    const RecordWord word = reinterpret_cast<RecordWord>(value.ref);
    std::memcpy(field, &word, sizeof word);
  }
}

Value Host::Impl::Call(Ref ref, std::string_view method, const std::vector<Value>& args) {
  Object* o = LiveInstance(*this, ref, "Call", method);
  const ClassEntry& cls = *o->cls;
  size_t m = cls.info.methods.size();
  for (size_t i = 0; i < cls.info.methods.size(); ++i) {
    if (SameName(cls.info.methods[i].signature.name, method)) m = i;
  }
  if (m == cls.info.methods.size()) Refuse(cls.info.name + " has no method " + std::string(method));
  const MethodInfo& info = cls.info.methods[m];
  const TypedSignature& typed = cls.methods[m];
  if (args.size() != typed.params.size()) {
    Refuse(info.declaration + ": " + std::to_string(args.size()) + " arguments given");
  }
  for (size_t i = 0; i < args.size(); ++i) {
    if (!Fits(*this, typed.params[i], args[i])) {
      const Param& param = info.signature.params[i];
      Refuse(info.declaration + ": argument " + std::to_string(i + 1) + " (" + param.name + " as " +
             param.type + "): " + Misfit(*this, typed.params[i], param.type, args[i]));
    }
  }

  // The receiver and the objects passed live through the call.
  AddUse(ref);
  for (const Value& a : args) AddUse(a.ref);
  const shapes::CKind result = typed.hasResult ? CKindOf(typed.result) : shapes::CKind::kVoid;
  EnterPlugin(ref, "", info.signature.name);
  const Value v = shapes::CallMethod(info.function, ref, result, typed.kinds, args);
  LeavePlugin();

  // A reference result comes with one use, which now belongs to the program.
  if (result == shapes::CKind::kRef && v.ref != nullptr) {
    if (Find(v.ref) == nullptr) {
      AddFault(FaultKind::kDeadRef, info.signature.name + " returned " + Describe(v.ref));
    } else {
      if (!Fits(*this, typed.result, v)) {
        AddFault(FaultKind::kContract, info.signature.name + " returned " + Describe(v.ref) +
                                           ", which is not " + info.signature.result);
      }
      AdoptProgramUse(v.ref);
    }
  }
  for (const Value& a : args) DropUse(a.ref);
  DropUse(ref);
  return v;
}

}  // namespace zuno
