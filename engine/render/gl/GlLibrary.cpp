namespace Engine::Gl {
// Anchors the GL library target; the device and window sources live beside it.
const char* BackendName() { return "OpenGL 3.3 core / GLES 3.0"; }
} // namespace Engine::Gl
