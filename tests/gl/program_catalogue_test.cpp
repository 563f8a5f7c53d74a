// The catalogue that dump-shader prints, and the reference-compiler check reads, against what the
// plugin really hands to the driver: after frames that use every feature of the Gold effect, the
// program cache holds exactly the catalogued texts.
#include "framework/fx_base.h"
#include "gl/program_cache.h"
#include "frame/program_catalogue.h"
#include "support/gl_test_context.h"
#include "support/host_rig.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace orvo;

TEST(ProgramCatalogue, HoldsExactlyTheTextsThePluginCompiles) {
    ASSERT_TRUE(test::ensureGLContext());
    test::HostRig rig;
    ASSERT_TRUE(rig.create(48, 27));
    rig.set("Motion_Mode", 1.0f);   // reveal history
    rig.set("Render_Scale", 3.0f);  // "50%": the blit
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    rig.set("Material", 1.0f);      // the debris programs
    rig.set("Debris", 1.0f);
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);

    const FXBase& gold = *test::pluginObject<FXBase>(rig.instance);
    std::set<std::string> catalogued;
    std::set<std::string> names;
    for (const PassDescriptorRef& p : programCatalogue(gold.configuration())) {
        EXPECT_TRUE(names.insert(p->name).second) << "two programs named " << p->name;
        EXPECT_EQ(p->name.find_first_of(" \t\n"), std::string::npos) << p->name;
        ProgramSources sources;
        sources.vertex = p->vertexText();
        sources.fragment = p->fragmentText();
        catalogued.insert(programCacheKey(sources));
    }
    const std::vector<std::string> compiled = ProgramCache::instance().keysOnCurrentContext();
    for (const std::string& key : compiled)
        EXPECT_EQ(catalogued.count(key), 1u) << "compiled but not catalogued:\n" << key.substr(0, 400);
    // Gold keeps no past frames, so only the echo copy is never compiled.
    EXPECT_EQ(compiled.size(), catalogued.size() - 1);
    EXPECT_EQ(names.count("echo-copy"), 1u);
    rig.release();
}
