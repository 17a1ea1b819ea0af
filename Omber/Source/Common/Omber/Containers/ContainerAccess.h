#pragma once

// Uniform access to the containers behind vector views: framework vectors and
// arrays (GetCount, operator[]) and abstract vectors (GetCount, Item).

namespace Omber::Containers::ContainerAccess {

template <class Container>
int Count(const Container& container) {
  return container.GetCount();
}

template <class Container>
decltype(auto) At(Container& container, int index) {
  if constexpr (requires { container.Item(index); })
    return container.Item(index);
  else
    return container[index];
}

}  // namespace Omber::Containers::ContainerAccess
