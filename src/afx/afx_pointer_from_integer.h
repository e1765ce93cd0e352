// Windows hands handles and object pointers over as integers: message parameters and
// results, a window's and a subclass's own data, a window kept in shared memory. They are
// turned back here, in one place, as the system's calls define them.
#ifndef OSVANE_AFX_AFX_POINTER_FROM_INTEGER_H
#define OSVANE_AFX_AFX_POINTER_FROM_INTEGER_H

#include <cstdint>
#include <type_traits>

template <class Pointer, class Integer>
Pointer PointerFromInteger(Integer value) {
  static_assert(std::is_pointer_v<Pointer> && std::is_integral_v<Integer> &&
                    sizeof(Integer) == sizeof(std::uintptr_t),
                "a pointer from an integer of its own size");
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the system's integer carries this pointer
  return reinterpret_cast<Pointer>(value);
}

#endif
