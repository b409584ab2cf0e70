#pragma once
// The level's track: blocks of nodes under one Path object, and the dense samples (positions with
// up-vectors) the rider moves along. Sampling and connector generation are authoring commands;
// play reads the stored lists.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Korvel::PathCreator {

class Block;
class Node;

class Path : public Engine::Component {
    DR_COMPONENT(Path)
public:
    float transitionHeight = 3.0f;
    int resolution = 10;

    const std::vector<Engine::Vector3>& Positions() const { return _positions; }
    const std::vector<Engine::Vector3>& Normals() const { return _normals; }
    std::vector<Block*> Blocks() const;
    std::vector<Node*> Nodes() const;
    bool HasBlock() const;

    void GetNodes();
    void CreatePath();
    void GeneratePointsAndNormals(const std::vector<Node*>& nodes);
    Engine::Vector3 GetBezierMiddlePoint(const Engine::Vector3& p0, const Engine::Vector3& pt,
                                         const Engine::Vector3& p2);
    Engine::Vector3 GetBezierPoint(int j) const;
    Engine::Vector3 GetLerpedPoint(int i, int j) const;
    Engine::Vector3 GetNormal(int i, int j, bool isBezier) const;
    void GenerateConnectorNodes();
    Node* CreateBezierNode(Block& block, const Engine::Vector3& position, const Engine::Quaternion& rotation);
    void ClearCreatedNodes();
    Block* GetClosestBlock(const Engine::Vector3& position) const;
    Node* GetNode(int pathIndex) const;
    Node* GetNextNode(const Node* node) const;

    // Stored data, as saved with the level (the content layer reads and writes these).
    std::vector<Engine::Vector3> _positions;
    std::vector<Engine::Vector3> _normals;
    std::vector<Engine::Ref<Block>> _blocks;
    std::vector<Engine::Ref<Node>> _nodes;
    std::vector<Engine::Ref<Node>> _createdNodes;

private:
    Engine::Vector3 _p0{0}, _p1{0}, _p2{0}, _pt{0};
    bool _isBezier = false;
    int _updatedResolution = 0;
    std::vector<Node*> _sampling; // node list of the running GeneratePointsAndNormals
};

class Node : public Engine::Component {
    DR_COMPONENT(Node)
public:
    bool overrideSpeed = false;
    float speedMultiplier = 1.0f;
    bool isTrigger = false;
    int triggerIndex = 0;
    bool isBezier = false;
    bool isConnector = false;

    Path* GetPath() const;
    Block* GetBlock() const;
    Engine::Vector3 Position() const;
    Engine::Vector3 Normal() const;

private:
    mutable Engine::Ref<Path> _path;
    mutable Engine::Ref<Block> _block;
};

class Block : public Engine::Component {
    DR_COMPONENT(Block)
public:
    void Start() override { GetTargets(); }
    void GetNodes();
    void GetTargets();
    std::vector<Node*> Nodes() const;
    const std::vector<Engine::Ref<class Target>>& Targets() const { return _targets; }
    Path* GetPath() const;

    std::vector<Engine::Ref<Node>> _nodes;

private:
    mutable Engine::Ref<Path> _path;
    std::vector<Engine::Ref<Target>> _targets;
};

// Where the rider's body aims while it approaches the block holding this marker.
class Target : public Engine::Component {
    DR_COMPONENT(Target)
};

} // namespace Korvel::PathCreator
