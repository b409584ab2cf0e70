#include "engine/render/Figure.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace Engine {

void Figure::Build() {
    if (_built) return;
    _built = true;
    if (!figure) figure = std::make_shared<FigureSpec>();
    // A copy of a built figure (a cut piece, a clone) carries its bones and body already; one
    // written back into a file by a tool comes back without its mesh, which is given again.
    if (transform().Find(FigureBones::Name(figure->TopBone())) && transform().Find("Body")) {
        SkinnedMeshRenderer* r = body();
        if (r && !r->sharedMesh()) r->SetSharedMesh(figure->SharedMesh());
        return;
    }
    BuildFigure(gameObject(), *figure, figure->SharedMesh());
}

SkinnedMeshRenderer* Figure::body() const {
    Transform* t = transform().Find("Body");
    return t ? t->gameObject().GetComponent<SkinnedMeshRenderer>() : nullptr;
}

Transform* Figure::Bone(int bone) const {
    if (bone < 0 || bone >= FigureBones::Count) return nullptr;
    if (figure) return figure->Uses(bone) ? transform().Find(figure->PathOf(bone)) : nullptr;
    return transform().Find(FigureBones::Path(bone));
}

} // namespace Engine
