/*
 * Moves the object from its authored place under the figure to a named socket, once. If the figure
 * or socket is missing it logs an error and leaves the object where it was, with attached() still
 * false.
 */
#include "engine/character/SocketAttachment.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Figure.h"

namespace Engine {

void SocketAttachment::Start() {
    if (_attached) return;
    Transform* parent = transform().parent();
    Figure* figure = parent ? parent->gameObject().GetComponentInParent<Figure>(true) : nullptr;
    if (!figure) {
        Log::ErrorF("SocketAttachment on '{}': no Figure above it to find \"{}\" on", name(), socket);
        return;
    }
    // The figure must be built before the search, since the socket path runs through its bones.
    figure->Build();
    Transform* target = figure->transform().Find(socket);
    if (!target) {
        Log::ErrorF("SocketAttachment on '{}': the figure '{}' has no socket \"{}\"", name(), figure->name(),
                    socket);
        return;
    }
    Vector3 p = transform().localPosition();
    Quaternion q = transform().localRotation();
    transform().SetParent(target, false);
    transform().SetLocalPosition(p);
    transform().SetLocalRotation(q);
    _attached = true;
}

} // namespace Engine
