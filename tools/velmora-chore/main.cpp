// velmora-chore: writes ".chore" files from a small text description (see
// Authoring/ChoreText.h) through the engine's writer, and prints their
// resources, control curves and agents back. Resources may hold a
// procedural look-at, procedural eyes or an inverse-kinematics resource stored
// inside the chore, configured by keys of their property sets.
#include <cstdio>
#include <string>

#include "animation/chores/Chore.h"
#include "Authoring/ChoreText.h"
#include "Authoring/TextNumbers.h"
#include "common/AnimationValuesPrint.h"
#include "common/DescriptionTool.h"
#include "common/ToolFolderEngine.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaStream.h"
#include "procedural/ik/IKAnimatedValue.h"
#include "procedural/ik/InverseKinematics.h"
#include "procedural/ik/InverseKinematicsAttach.h"
#include "procedural/lookat/Procedural_LookAt.h"
#include "procedural/lookat/ProceduralEyes.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

namespace {

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eAnimation>;

// A chore is known by its file's name: playbacks name their controllers,
// and the engine its lines, after it.
void NameAfterFile(Chore& chore, const std::string& fileName)
{
    // A name that the description has set is kept; the file name only fills an empty one.
    if (chore.mName.empty())
        chore.mName = fileName.c_str();
}

// The naming step is handed over rather than run here, because the chore it works on is not in
// reach of this function. NameAfterFile has to see the chore after the text was read, or it could
// not tell whether a name was given.
std::string Write(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    return tool_support::WriteDescribed<Engine, Chore>(&BuildChoreFromText, descriptionPath, text, outPath,
                                                       &NameAfterFile);
}

// The reflected types a chore of ours may store inside itself.
void DescribeStoredTypes()
{
    // The returned descriptions are dropped: the calls are made for having the types described
    // before a chore is read or written. The constraint array is among them because
    // ConstraintStatement stores one as a property value.
    GetMetaClassDescription<Procedural_LookAt_Value>();
    GetMetaClassDescription<DCArray<Procedural_LookAt::Constraint>>();
    GetMetaClassDescription<Procedural_LookAt>();
    GetMetaClassDescription<Procedural_Eyes_Value>();
    GetMetaClassDescription<ProceduralEyes>();
    GetMetaClassDescription<IKAnimatedValue>();
    GetMetaClassDescription<InverseKinematics>();
    GetMetaClassDescription<InverseKinematicsAttach>();
}

// target ANIMATION: the target animation of the inverse-kinematics resource
// stored inside the resource (embedded before).
bool TargetStatement(std::istringstream& words, ChoreResource& resource)
{
    // Exactly one word is taken, so an animation name with a space in it is refused, as is a
    // resource without an embedded object.
    std::string name, extra;
    if (!(words >> name) || (words >> extra) || !resource.mbEmbedded)
        return false;
    void* object = resource.mhObject.GetObject();
    MetaClassDescription* type = resource.mhObject.GetTypeDescription();
    if (!object || !type)
        return false;
    // Both pointers are passed by address, so the call can move them from the declared type to the
    // object's actual one. The comparison and the cast below depend on that adjusted pair.
    type->GetDynamicClassDescription(&object, &type);
    // The descriptions are compared for identity, so a type that merely derives from
    // InverseKinematics is refused too.
    if (type != GetMetaClassDescription<InverseKinematics>())
        return false;
    static_cast<InverseKinematics*>(object)->SetTargetAnimation(Handle<Animation>(String(name.c_str())));
    return true;
}

// constraint MAXLR MINLR MAXUP MINUP [LROFFSET UDOFFSET]: one more range of a
// look-at's "Constraints" key, in the members' order.
bool ConstraintStatement(const std::string& verb, std::istringstream& words, ChoreResource& resource)
{
    // This is the one handler registered for resource statements, so it also passes "target" on. A
    // verb it does not know gives false, like a malformed statement.
    if (verb == "target")
        return TargetStatement(words, resource);
    if (verb != "constraint")
        return false;
    // Zeroed so that the short form leaves both offsets at 0: "constraint 60 -60 30 -30" is stored
    // as 60, -60, 30, -30, 0, 0.
    float f[6] = {};
    int count = 0;
    std::string word;
    while (words >> word) {
        // The count is tested before the parse, so a seventh word is refused before f[6], past the
        // end of the array, could be written.
        if (count == 6 || !text_numbers::ParseFloat(word, f[count]))
            return false;
        ++count;
    }
    // Five numbers are refused, since the two offsets come as a pair.
    if (count != 4 && count != 6)
        return false;
    const Symbol key("Constraints");
    DCArray<Procedural_LookAt::Constraint> constraints;
    // The array is read out, extended and stored again as a whole, so a second constraint
    // statement adds a range instead of replacing the first.
    resource.mResourceProperties.GetKeyValue(key, constraints, 0);
    constraints.Add(Procedural_LookAt::Constraint{f[0], f[1], f[2], f[3], f[4], f[5]});
    resource.mResourceProperties.SetKeyValue(key, constraints, true);
    return true;
}

// Prints tab-separated fields, with the details of the resource on indented lines below it.
// Blocks, object, properties and weights appear only where the resource has them, and an empty
// group is shown as "-" so that the column stays filled.
void PrintResource(int index, const ChoreResource& resource)
{
    std::printf("resource\t%d\t%s\tpriority\t%d\tflags\t0x%x\tlength\t%g\tgroup\t%s\n", index,
                resource.mResName.c_str(), int(resource.mPriority), unsigned(resource.mFlags.mFlags),
                double(resource.mResLength), resource.mResourceGroup.empty() ? "-" : resource.mResourceGroup.c_str());
    std::printf("  state\tenabled\t%d\tnopose\t%d\tagentresource\t%d\tembedded\t%d\n", int(resource.mbEnabled),
                int(resource.mbNoPose), int(resource.mbIsAgentResource), int(resource.mbEmbedded));
    for (const ChoreResource::Block& block : resource.mBlocks)
        std::printf("  block\t%g\t%g\tloop\t%d\tscale\t%g\n", double(block.mStartTime), double(block.mEndTime),
                    int(block.mbLoopingBlock), double(block.mScale));
    // The object is asked for only on an embedded resource; otherwise, or when there is none, the
    // object and target lines are left out.
    if (void* object = resource.mbEmbedded ? resource.mhObject.GetObject() : nullptr) {
        MetaClassDescription* type = resource.mhObject.GetTypeDescription();
        // As in TargetStatement, the actual type is resolved first, so the name printed and the
        // cast below fit the object and not its declared base.
        type->GetDynamicClassDescription(&object, &type);
        std::printf("  object\t%s\n", type->mTypeName);
        if (type == GetMetaClassDescription<InverseKinematics>()) {
            const String& target = static_cast<InverseKinematics*>(object)->mhTargetAnimation.GetObjectName();
            std::printf("  target\t%s\n", target.empty() ? "-" : target.c_str());
        }
    }
    // The resource arrives const, hence the cast for the count. A count of zero prints no line.
    if (const int keys = const_cast<PropertySet&>(resource.mResourceProperties).GetNumKeys(false))
        std::printf("  properties\t%d\n", keys);
    for (const auto& [group, weight] : resource.mResourceGroupInclude)
        std::printf("  weight\t%s\t%g\n", group.c_str(), double(weight));
    tool_support::PrintAnimationValues(resource.mControlAnimation, "  ");
}

// The resource numbers are joined by commas without spaces: 0, 2 and 5 print as "0,2,5", and an
// agent with none prints "-".
void PrintAgent(int index, const ChoreAgent& agent)
{
    std::string uses;
    for (int resource : agent.mResources)
        uses += (uses.empty() ? "" : ",") + std::to_string(resource);
    std::printf("agent\t%d\t%s\tflags\t0x%x\tresources\t%s\n", index, agent.mAgentName.c_str(),
                unsigned(agent.mFlags.mFlags), uses.empty() ? "-" : uses.c_str());
    if (agent.mAttachment.mbDoAttach)
        std::printf("  attach\t%s\t%s\n", agent.mAttachment.mAttachTo.c_str(),
                    agent.mAttachment.mAttachToNode.empty() ? "-" : agent.mAttachment.mAttachToNode.c_str());
}

// Returns an empty string on success and the message otherwise. The engine is declared before the
// handle, so it is up when the chore is looked up by name and is destroyed after the handle.
std::string Print(const std::string& path)
{
    Engine engine(path);
    const Handle<Chore> handle{String(engine.mName.c_str())};
    const Chore* chore = handle.GetObject();
    if (!chore)
        return "\"" + path + "\" is not a readable chore";
    // The list pointer can be null, which is printed as 0 dependencies.
    const DCArray<String>* depends = chore->mDependencies.GetList();
    std::printf("name\t%s\n", chore->mName.c_str());
    std::printf("flags\t0x%x\nlength\t%g\nrenderdelay\t%d\nscene\t%s\ndepends\t%d\nresources\t%d\nagents\t%d\n",
                unsigned(chore->mFlags.mFlags), double(chore->mLength), int(chore->mRenderDelay),
                chore->mChoreSceneFile.empty() ? "-" : chore->mChoreSceneFile.c_str(), depends ? depends->GetSize() : 0,
                chore->GetResourceCount(), chore->GetAgentCount());
    for (int i = 0; i < chore->GetResourceCount(); ++i)
        PrintResource(i, *chore->GetResource(i));
    for (int i = 0; i < chore->GetAgentCount(); ++i)
        PrintAgent(i, *chore->GetAgent(i));
    return std::string();
}

// Joins the two directions under the tool's name and file kind; kTool.Run decides from the
// arguments which one is called.
constexpr tool_support::DescriptionTool kTool{"velmora-chore", "chore", &Write, &Print};

} // namespace

int main(int argc, char** argv)
{
    // Both registrations have to come before Run, which does the reading and writing: the stored
    // types must be described and the resource statements known by then.
    DescribeStoredTypes();
    SetChoreTextResourceStatements(&ConstraintStatement);
    return kTool.Run(argc, argv);
}
