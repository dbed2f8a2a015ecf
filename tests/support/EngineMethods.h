// Typed access to FFTVisual's member functions inside the engine image, which
// exports only get_plugin_list and win. A method is named in code, not in a
// string: ENGINE_METHOD takes its type with decltype (which links nothing), so
// a renamed method or a changed signature fails to compile; the symbol's
// demangled name is then built from that type and looked up in the image.
//
//     auto count = ENGINE_METHOD(functions, GetSubscriberCount); // int32 (*)(FFTVisual*, int32)
//     auto add = ENGINE_OVERLOAD(functions, AddSubscriber, bool(plugin_descriptor*, int32, uint32));
//     count(engine, 0);
//
// Non-virtual members only: the function is called with the engine as its
// first argument, as the platform's C++ ABI passes `this`.
#pragma once

#include <cxxabi.h>
#include <stdlib.h>

#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/FFTVisual.h"
#include "tests/support/ImageSymbols.h"

namespace engine_methods {

// A type as the demangler spells it inside a function signature.
template <typename T> std::string type_name() {
    if constexpr (std::is_reference_v<T>) {
        using Referred = std::remove_reference_t<T>;
        std::string name = type_name<std::remove_cv_t<Referred>>();
        if constexpr (std::is_const_v<Referred>)
            name += " const";
        return name + (std::is_lvalue_reference_v<T> ? "&" : "&&");
    } else {
        // typeid drops only top-level qualifiers, which signatures drop too.
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string name = status == 0 ? demangled : typeid(T).name();
        free(demangled);
        return name;
    }
}

template <typename... Args> std::string parameter_list() {
    std::string list;
    ((list += (list.empty() ? "" : ", ") + type_name<Args>()), ...);
    return list;
}

template <typename Member> struct Traits;

template <typename Result, typename... Args> struct Traits<Result (FFTVisual::*)(Args...)> {
    using Function = Result (*)(FFTVisual*, Args...);
    static std::string Name(const char* method) {
        return std::string("FFTVisual::") + method + "(" + parameter_list<Args...>() + ")";
    }
};

template <typename Result, typename... Args> struct Traits<Result (FFTVisual::*)(Args...) const> {
    using Function = Result (*)(const FFTVisual*, Args...);
    static std::string Name(const char* method) {
        return std::string("FFTVisual::") + method + "(" + parameter_list<Args...>() + ") const";
    }
};

// A plain signature, bool(int32), as a pointer to a member of FFTVisual.
template <typename Signature> struct MemberOf;
template <typename Result, typename... Args> struct MemberOf<Result(Args...)> {
    using Type = Result (FFTVisual::*)(Args...);
};

// The member's function in the image, or null when the image has none.
template <typename Member>
typename Traits<Member>::Function find(const ImageFunctions& functions, const char* method) {
    return reinterpret_cast<typename Traits<Member>::Function>(functions.Find(Traits<Member>::Name(method)));
}

} // namespace engine_methods

#define ENGINE_METHOD(functions, method)                                                                     \
    engine_methods::find<decltype(&FFTVisual::method)>(functions, #method)
#define ENGINE_OVERLOAD(functions, method, ...)                                                              \
    engine_methods::find<decltype(static_cast<engine_methods::MemberOf<__VA_ARGS__>::Type>(                  \
        &FFTVisual::method))>(functions, #method)
