#pragma once
// Registers the rendering, interface and animation component types with the scene loader.
namespace hd {

void RegisterPresentationTypes();

}  // namespace hd
