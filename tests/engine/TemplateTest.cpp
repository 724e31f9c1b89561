/*
 * Builds node trees from JSON templates, clones live ones and checks what comes out. A test either
 * loads a template from the assets folder or parses inline JSON, instantiates it beneath the
 * fixture's scene node and then inspects nodes, fields and references. The probe component writes
 * its node's name to a static list from OnCreated, so the order of those calls can be compared,
 * and the fixture empties the list before each test. The error cases also check that a refused
 * template leaves the scene without children.
 */
#include <gtest/gtest.h>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Template.h"

namespace {
// The list outlives a single test because it is a function-local static. Names left by one test
// would show up in the next without the clear() in SetUp.
std::vector<std::string>& CreatedOrder() {
  static std::vector<std::string> order;
  return order;
}

// Offers one field of each kind that templates must handle: a number, a text, a node reference, a
// component reference and a flag. Fields hands each to the visitor under the key that the JSON
// uses; hits is left out of it on purpose, so it is neither read nor copied.
struct TestProbe : Component {
  TW_FIELDS(TestProbe)
  int value = 1;
  std::string label;
  Node* target = nullptr;
  TestProbe* peer = nullptr;
  // Run-time state: never serialised, so a clone starts again from 0.
  int hits = 0;
  // Lets a template make a single probe fail at start, to see what happens to its siblings.
  bool throwOnCreated = false;
  template <class V>
  void Fields(V& v) {
    v("value", value);
    v("label", label);
    v("target", target);
    v("peer", peer);
    v("throwOnCreated", throwOnCreated);
  }
  void OnCreated() override {
    // The name is recorded before the throw, so a probe that fails still appears in the list. The
    // test with the throwing probe expects "A" there for that reason.
    CreatedOrder().push_back(GetNode()->Name());
    if (throwOnCreated) throw std::runtime_error("probe refused to start");
  }
};

// Has no registration macro, so the registry cannot create it by name. The clone test uses it as
// the component that has to be left behind, and the registry test as the rival for a taken name.
struct Unregistered : Component {};

class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Resources::SetRoot(std::string(TW_SOURCE_DIR) + "/assets");
    CreatedOrder().clear();
  }
  static std::shared_ptr<const Template> Load(const std::string& path) {
    // EXPECT rather than ASSERT in the next line, since the ASSERT macros of gtest only work in
    // functions that return void.
    auto t = Resources::LoadTemplate(path);
    EXPECT_TRUE(t) << path;
    return t;
  }
  Node scene{"Scene"};
};

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}
}  // namespace

// Ties the type to the text "TestProbe", which the templates give as "type".
TW_REGISTER_COMPONENT(TestProbe)

TEST(ComponentRegistry, CreatesRegisteredTypesAndRefusesASecondClaimOnAName) {
  EXPECT_TRUE(ComponentRegistry::Has("TestProbe"));
  auto c = ComponentRegistry::Create("TestProbe");
  ASSERT_TRUE(c);
  EXPECT_STREQ(c->TypeName(), "TestProbe");
  // An unknown name is answered with null, not with an exception.
  EXPECT_EQ(ComponentRegistry::Create("NoSuchType"), nullptr);

  LogCapture log;
  // The rival factory would make a different type, so the TypeName check at the end tells which of
  // the two registrations is in force: the first must stay.
  EXPECT_FALSE(ComponentRegistry::Register("TestProbe", [] { return std::make_unique<Unregistered>(); }));
  EXPECT_TRUE(log.Contains("registered twice: TestProbe", LogType::Error));
  EXPECT_STREQ(ComponentRegistry::Create("TestProbe")->TypeName(), "TestProbe");
}

TEST_F(TemplateTest, InstantiateBuildsTheTreeWithFieldsTransformsAndReferences) {
  // Scene is empty before this, so the new tree has to be its one child.
  Node* tree = Instantiate(*Load("Test/ProbeTree"), &scene);
  ASSERT_EQ(scene.ChildCount(), 1);
  EXPECT_EQ(scene.Child(0), tree);
  EXPECT_EQ(tree->Name(), "Tree");
  EXPECT_EQ(tree->layer, 2);
  ExpectNear(tree->localPosition, {1, 2, 3});
  // A turn of 90 degrees about y takes +z, the unrotated forward, to +x.
  ExpectNear(tree->Forward(), Vector3::right());  // Euler (0, 90, 0)

  Node* arm = tree->Find("Arm");
  // Paths start below the node that is asked, with a slash between levels, so "Arm/Hand" does not
  // mention "Tree".
  Node* hand = tree->Find("Arm/Hand");
  Node* leg = tree->Find("Leg");
  ASSERT_TRUE(arm && hand && leg);
  EXPECT_EQ(tree->Child(0), arm);
  EXPECT_EQ(tree->Child(1), leg);
  ExpectNear(arm->localPosition, {0, 1, 0});  // absent "z" keeps 0
  ExpectNear(hand->localScale, {2, 2, 2});
  EXPECT_FALSE(leg->ActiveSelf());

  auto* root = tree->GetComponent<TestProbe>();
  auto* handProbe = hand->GetComponent<TestProbe>();
  auto* legProbe = leg->GetComponent<TestProbe>();
  ASSERT_TRUE(root && handProbe && legProbe);
  EXPECT_EQ(root->value, 7);
  EXPECT_EQ(root->label, "root");
  EXPECT_EQ(root->target, hand);
  EXPECT_EQ(root->peer, legProbe);
  EXPECT_EQ(handProbe->peer, root);  // "" names the template root
  EXPECT_EQ(legProbe->value, 1);     // absent key keeps the constructor's value
  EXPECT_FALSE(legProbe->enabled);

  // Children before parents, every component once, inactive ones included.
  EXPECT_EQ(CreatedOrder(), (std::vector<std::string>{"Hand", "Leg", "Tree"}));
}

// Two documents are in play here, and a path means something different in each: the nested
// template's own references start at its root, while those in an override start at the outer root.
TEST_F(TemplateTest, NestedTemplatesTakeOverridesAndResolveTheirOwnReferences) {
  Node* outer = Instantiate(*Load("Test/ProbeNested"), &scene);
  Node* inner = outer->Find("Inner");
  ASSERT_TRUE(inner);
  ExpectNear(inner->localPosition, {0, 5, 0});
  Node* tip = inner->Find("Tip");
  ASSERT_TRUE(tip);
  EXPECT_EQ(inner->Child(1)->Name(), "Extra");  // the outer document's children come after

  auto* leaf = inner->GetComponent<TestProbe>();
  EXPECT_EQ(leaf->label, "leaf");
  EXPECT_EQ(leaf->target, tip);  // relative to the nested template's root
  auto* tipProbe = tip->GetComponent<TestProbe>();
  EXPECT_EQ(tipProbe->value, 20);
  // The target is Inner, which is the root of the nested template but a child of the outer one.
  EXPECT_EQ(tipProbe->target, inner);  // an override's paths are the outer document's
  EXPECT_EQ(outer->GetComponent<TestProbe>()->target, tip);
}

TEST_F(TemplateTest, MalformedTemplatesNameFileKeyAndReasonAndLeaveTheParentAlone) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // Each case pairs a document with a piece of the message it must cause. Key paths count from
  // zero: in the third case the text "x" sits in the second child's first component, which gives
  // children[1].components[0].value.
  const Case cases[] = {
      {R"({"components": [{"type": "Nope"}]})", "key 'components[0].type': unknown component type 'Nope'"},
      {R"({"components": [{"value": 1}]})", "key 'components[0].type': expected a type name"},
      {R"({"children": [{}, {"components": [{"type": "TestProbe", "value": "x"}]}]})",
       "key 'children[1].components[0].value': expected an integer, got string"},
      {R"({"components": [{"type": "TestProbe", "target": "Missing/Node"}]})", "no node at path 'Missing/Node'"},
      {R"({"children": {"name": "x"}})", "key 'children': expected an array"},
      {R"({"rotation": [1, 2]})", "key 'rotation': expected 3 Euler angles or 4 quaternion numbers"},
      {R"({"children": [3]})", "key 'children[0]': expected a node object, got number"},
      {R"({"template": "Test/NoSuchTemplate"})", "key 'template': no template at 'Test/NoSuchTemplate'"},
      {R"({"overrides": []})", "only a template instance has overrides"},
      {R"({"template": "Test/ProbeLeaf", "overrides": [{"path": "Tip", "type": "Other"}]})",
       "node 'Tip' has no component 'Other'"},
  };
  LogCapture log;
  for (const Case& c : cases) {
    try {
      // Parsing and building share one try block, so a case passes whichever of the two steps
      // reports the error.
      Instantiate(Template::Parse(c.json, "Test/Case"), &scene);
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const SerializationError& e) {
      std::string m = e.what();
      // rfind with position 0 only matches at the very start, so this is a "begins with" test: the
      // message must open with the document's name.
      EXPECT_EQ(m.rfind("Test/", 0), 0u) << m;
      EXPECT_NE(m.find(c.expected), std::string::npos) << m;
    }
  }
  // Some cases break late: in the third, the first child is fine and the second is wrong. Even
  // then nothing may stay attached to the scene, and no OnCreated may have run for a tree that was
  // never finished.
  EXPECT_EQ(scene.ChildCount(), 0);
  EXPECT_TRUE(CreatedOrder().empty());
}

TEST_F(TemplateTest, SyntaxErrorsAndSelfInclusionAreReported) {
  LogCapture log;
  // The text stops after the colon, so the value and the closing brace are both absent.
  EXPECT_THROW(Template::Parse("{\"name\": ", "Test/Bad"), SerializationError);
  try {
    Resources::LoadTemplate("Test/ProbeBroken");
    ADD_FAILURE();
  } catch (const SerializationError& e) {
    EXPECT_NE(std::string(e.what()).find("Test/ProbeBroken: not valid JSON"), std::string::npos);
  }
  try {
    // Without a check, a template that contains itself would nest without end. Loading and
    // building are both inside the try, so either may notice it.
    Instantiate(*Load("Test/ProbeSelf"), &scene);
    ADD_FAILURE();
  } catch (const SerializationError& e) {
    EXPECT_NE(std::string(e.what()).find("template 'Test/ProbeSelf' includes itself"), std::string::npos) << e.what();
  }
}

TEST_F(TemplateTest, AnErrorInOnCreatedIsLoggedAndTheOthersStillRun) {
  LogCapture log;
  // A throws in OnCreated and B comes after it. The exception must not leave Instantiate: the tree
  // is still returned, the error goes to the log and B gets its call.
  Node* n = Instantiate(Template::Parse(R"({"name": "P", "children": [
      {"name": "A", "components": [{"type": "TestProbe", "throwOnCreated": true}]},
      {"name": "B", "components": [{"type": "TestProbe"}]}]})",
                                        "Test/Throwing"),
                        &scene);
  EXPECT_TRUE(n);
  EXPECT_EQ(CreatedOrder(), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(log.Contains("probe refused to start", LogType::Exception));
}

TEST_F(TemplateTest, CloneMapsInnerReferencesToTheCopyAndKeepsOuterOnes) {
  Node* tree = Instantiate(*Load("Test/ProbeTree"), &scene);
  Node* outside = scene.AddChild("Outside");
  auto* outsideProbe = outside->AddComponent<TestProbe>();
  Node* arm = tree->Find("Arm");
  auto* armProbe = arm->AddComponent<TestProbe>();
  // Both references lead out of the arm that is cloned below, so the copy has to keep the very
  // same pointers.
  armProbe->target = outside;
  armProbe->peer = outsideProbe;
  armProbe->hits = 5;
  arm->AddComponent<Unregistered>();
  // This child was added to the live tree and is not in the template, so finding it in the copy
  // shows that Clone reads the nodes as they are now.
  tree->Find("Arm/Hand")->AddChild("Second");
  // Drops the names recorded so far, so that the list compared further down holds the clone's
  // calls alone.
  CreatedOrder().clear();

  LogCapture log;
  // The new parent lies in the same tree as the arm but outside the arm itself.
  Node* copy = Clone(arm, tree->Find("Leg"));
  EXPECT_TRUE(log.Contains("unregistered type on 'Arm'", LogType::Warning));
  ASSERT_EQ(copy->Parent(), tree->Find("Leg"));
  EXPECT_EQ(copy->Name(), "Arm");
  EXPECT_EQ(copy->localPosition, arm->localPosition);
  EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);

  auto* copyProbe = copy->GetComponent<TestProbe>();
  ASSERT_TRUE(copyProbe);
  EXPECT_NE(copyProbe, armProbe);
  EXPECT_EQ(copyProbe->target, outside);       // outside the copied tree: the original
  EXPECT_EQ(copyProbe->peer, outsideProbe);
  EXPECT_EQ(copyProbe->hits, 0);               // run-time state starts fresh
  Node* copyHand = copy->Find("Hand");
  ASSERT_TRUE(copyHand);
  EXPECT_EQ(copyHand->Child(0)->Name(), "Second");
  EXPECT_EQ(copyHand->localScale, (Vector3{2, 2, 2}));
  // The hand's peer was the template root, which is outside the copied arm: still the original.
  EXPECT_EQ(copyHand->GetComponent<TestProbe>()->peer, tree->GetComponent<TestProbe>());
  // Hand comes before its parent Arm. "Second" is missing because it carries no probe.
  EXPECT_EQ(CreatedOrder(), (std::vector<std::string>{"Hand", "Arm"}));

  // A clone of the whole tree points into itself.
  Node* whole = Clone(tree, &scene);
  // This time the hand and the leg lie inside the copied tree, so the root's references must move
  // to the copies. When only the arm was cloned, the hand's peer stayed on the original root.
  auto* wholeRoot = whole->GetComponent<TestProbe>();
  EXPECT_EQ(wholeRoot->target, whole->Find("Arm/Hand"));
  EXPECT_EQ(wholeRoot->peer, whole->Find("Leg")->GetComponent<TestProbe>());
  EXPECT_FALSE(whole->Find("Leg")->ActiveSelf());
  EXPECT_FALSE(whole->Find("Leg")->GetComponent<TestProbe>()->enabled);
  EXPECT_EQ(whole->localRotation, tree->localRotation);  // exact through the shortest float text
}

TEST_F(TemplateTest, CloneCanKeepTheWorldPose) {
  Node* a = scene.AddChild("A");
  a->localPosition = {1, 2, 3};
  a->localRotation = Quaternion::Euler(10, 20, 30);
  Node* b = scene.AddChild("B");
  b->localPosition = {-4, 0, 0};
  b->localRotation = Quaternion::Euler(0, 45, 0);
  // The same scale on all three axes, so the rotated child is not sheared and its world scale can
  // be matched.
  b->localScale = {2, 2, 2};
  // The true asks for the world pose to be kept under the new parent.
  Node* copy = Clone(a, b, true);
  ExpectNear(copy->Position(), a->Position());
  ExpectNear(copy->Forward(), a->Forward());
  // The parent doubles everything, so the copy needs a local scale of 0.5 to come out at 1 in the
  // world.
  ExpectNear(copy->LossyScale(), {1, 1, 1});
}

TEST_F(TemplateTest, CloneKeepsReferencesToSiblingsThatShareAName) {
  // Cut pieces and repeated parts often carry the same name as a sibling.
  Node* tree = scene.AddChild("Tree");
  Node* first = tree->AddChild("Piece");
  // The path "Piece" fits both children. A reference copied by path could land on the first, so
  // the test points at the second.
  Node* second = tree->AddChild("Piece");
  auto* rootProbe = tree->AddComponent<TestProbe>();
  first->AddComponent<TestProbe>();
  // Two probes on one node cannot be told apart by type either. The values 10 and 11 show which
  // copy belongs to which original.
  auto* secondA = second->AddComponent<TestProbe>();
  auto* secondB = second->AddComponent<TestProbe>();
  secondA->value = 10;
  secondB->value = 11;
  rootProbe->target = second;
  rootProbe->peer = secondB;
  // The two refer to each other, so whichever is built first points at one that does not exist
  // yet. References can only be filled in once both components are there.
  secondA->peer = secondB;
  secondB->peer = secondA;

  Node* copy = Clone(tree, &scene);
  ASSERT_EQ(copy->ChildCount(), 2);
  Node* copySecond = copy->Child(1);
  auto probes = copySecond->GetComponents<TestProbe>();
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[0]->value, 10);
  EXPECT_EQ(probes[1]->value, 11);
  auto* copyRoot = copy->GetComponent<TestProbe>();
  EXPECT_EQ(copyRoot->target, copySecond);
  EXPECT_EQ(copyRoot->peer, probes[1]);
  EXPECT_EQ(probes[0]->peer, probes[1]);
  EXPECT_EQ(probes[1]->peer, probes[0]);
}

TEST_F(TemplateTest, ATemplateCannotNameAnAddress) {
  // Only a copy made in memory carries live pointers; a file that holds one is refused.
  char here = 0;
  // The number is a real address in this process, so the refusal must come from the "$ptr" form
  // itself and not from a bad value.
  std::string text = R"({"name": "A", "components": [{"type": "TestProbe", "target": {"$ptr": )" +
                     std::to_string(reinterpret_cast<uintptr_t>(&here)) + "}}]}";
  Template tpl = Template::Parse(text, "Test/Address");
  // The text is well-formed JSON, so Parse accepts it and the refusal comes when the field is read
  // during the build.
  EXPECT_THROW(Instantiate(tpl, &scene), SerializationError);
  EXPECT_EQ(scene.ChildCount(), 0);
  Template position = Template::Parse(R"({"name": "A", "components": [{"type": "TestProbe", "target": {"$node": 0}}]})",
                                      "Test/Position");
  EXPECT_THROW(Instantiate(position, &scene), SerializationError);
  EXPECT_EQ(scene.ChildCount(), 0);
}

TEST_F(TemplateTest, DeepChainsOfChildrenAndHugeNumbersAreRefusedNamingTheFile) {
  // Each level of children is an array and an object: the deepest allowed chain still builds.
  auto chain = [](int levels) {
    std::string s;
    // Wraps the innermost {} in the given number of levels, each opening one object and one array;
    // the second loop closes them again.
    for (int i = 0; i < levels; ++i) s += R"({"name": "n", "children": [)";
    s += "{}";
    for (int i = 0; i < levels; ++i) s += "]}";
    return s;
  };
  // A chain is 2 * levels + 1 deep, the last 1 being the innermost object. With a limit of 9 this
  // gives 4 levels and depth 9, while 5 levels would reach 11. The integer division also rounds
  // correctly for an even limit: 10 again gives 4.
  int allowed = (kMaxJsonDepth - 1) / 2;
  Node* built = Instantiate(Template::Parse(chain(allowed), "Test/Deep"), &scene);
  ASSERT_TRUE(built);
  Node::Destroy(built);
  Node::FlushDestroyed();
  // 1e309 is beyond the largest double, about 1.8e308. Both texts must already fail in Parse,
  // without any attempt to build them.
  for (const std::string& text : {chain(allowed + 1), std::string(R"({"position": [1e309, 0, 0]})")}) {
    try {
      Template::Parse(text, "Test/Bad");
      ADD_FAILURE();
    } catch (const SerializationError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Test/Bad: ", 0), 0u) << e.what();
    }
  }
}
