#pragma once
// One visitor out of several lambdas, for std::visit over Value's storage.
namespace vexo::db::detail {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace vexo::db::detail
