// The module as a host scanner sees it: clap_entry, init and deinit counted,
// the factory, the one descriptor, and instances created (or refused) from
// it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "effect/TorvaIdentity.h"
#include "framework/plugbase/PackedVersion.h"
#include "tests/common/clap/ClapTestHost.h"

using namespace claphost;

namespace {

const clap_plugin_descriptor* Descriptor() {
  const clap_plugin_factory* factory = SharedModule().Factory();
  return factory ? factory->get_plugin_descriptor(factory, 0) : nullptr;
}

TEST(ClapEntry, DeclaresACompatibleVersionAndAllThreeFunctions) {
  ClapModule& module = SharedModule();
  ASSERT_TRUE(module.Ok()) << module.Library().Error();
  const clap_plugin_entry* entry = module.Entry();
  EXPECT_EQ(entry->clap_version.major, 1u);
  EXPECT_GE(entry->clap_version.minor, 2u);
  EXPECT_NE(entry->init, nullptr);
  EXPECT_NE(entry->deinit, nullptr);
  EXPECT_NE(entry->get_factory, nullptr);
}

TEST(ClapEntry, AnswersOnlyThePluginFactory) {
  const clap_plugin_entry* entry = SharedModule().Entry();
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(entry->get_factory(clap::kPluginFactoryId), nullptr);
  for (const char* id :
       {"clap.preset-discovery-factory/2", "clap.preset-discovery-factory/draft-2",
        "clap.plugin-invalidation-factory/1", "foo-factory-1", "", "clap.plugin-factoryx"}) {
    EXPECT_EQ(entry->get_factory(id), nullptr) << id;
  }
  EXPECT_EQ(entry->get_factory(nullptr), nullptr);
}

// A second init is counted, not repeated; only the last deinit ends the
// module's life, and a new init starts it again. Other loads in this program
// may hold inits of their own, so the deinits needed are counted.
TEST(ClapEntry, InitAndDeinitAreCounted) {
  ClapModule module;
  ASSERT_TRUE(module.Ok());
  const clap_plugin_entry* entry = module.Entry();
  ASSERT_TRUE(entry->init(ModulePath().c_str()));
  int open = 0;
  while (entry->get_factory(clap::kPluginFactoryId) && open < 100) {
    entry->deinit();
    ++open;
  }
  EXPECT_GE(open, 2) << "this test's own two inits need two deinits";
  EXPECT_EQ(entry->get_factory(clap::kPluginFactoryId), nullptr) << "after the last deinit";
  for (int i = 0; i < open; ++i) ASSERT_TRUE(entry->init(ModulePath().c_str()));
  const clap_plugin_factory* factory = module.Factory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->get_plugin_count(factory), 1u);
  TestHost host;
  ClapInstance instance(host, module);
  EXPECT_TRUE(instance.Ok()) << "the module works after being initialized again";
  entry->deinit();  // the test's extra init; the module object ends its own
}

TEST(ClapFactory, DescribesOnePluginFromTheEffectsIdentity) {
  const clap_plugin_factory* factory = SharedModule().Factory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->get_plugin_count(factory), 1u);
  EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
  EXPECT_EQ(factory->get_plugin_descriptor(factory, 0xFFFFFFFFu), nullptr);
  const clap_plugin_descriptor* d = Descriptor();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->clap_version.major, 1u);
  EXPECT_STREQ(d->id, "example.fennickaudiolab.torva") << "the maker's domain, reversed";
  EXPECT_STREQ(d->name, kTorvaIdentity.effectName);
  EXPECT_STREQ(d->vendor, kTorvaIdentity.makerName);
  EXPECT_STREQ(d->url, kTorvaIdentity.makerUrl);
  EXPECT_STREQ(d->version, DottedVersionText(kTorvaIdentity.version).c_str());
  ASSERT_NE(d->features, nullptr);
  std::set<std::string> features;
  int count = 0;
  for (const char* const* f = d->features; *f; ++f, ++count) features.insert(*f);
  EXPECT_EQ(static_cast<int>(features.size()), count) << "no feature twice";
  for (const char* wanted : {"audio-effect", "stereo", "mono"}) {
    EXPECT_EQ(features.count(wanted), 1u) << wanted;
  }
}

struct CreateCase {
  const char* what;
  std::string id;
  clap_version hostVersion;
  bool created;
};

TEST(ClapFactory, CreatesOnlyTheExactIdForACompatibleHost) {
  const clap_plugin_factory* factory = SharedModule().Factory();
  ASSERT_NE(factory, nullptr);
  const std::string id = Descriptor()->id;
  const CreateCase cases[] = {
      {"the id", id, clap::kVersion, true},
      {"any 1.x host", id, {1, 0, 0}, true},
      {"the id with trailing garbage", id + "x1", clap::kVersion, false},
      {"a prefix of the id", id.substr(0, id.size() - 1), clap::kVersion, false},
      {"an empty id", "", clap::kVersion, false},
      {"a pre-release host", id, {0, 19, 0}, false},
  };
  for (const CreateCase& c : cases) {
    TestHost host;
    clap_host record = *host.Host();
    record.clap_version = c.hostVersion;
    const clap_plugin* plugin = factory->create_plugin(factory, &record, c.id.c_str());
    EXPECT_EQ(plugin != nullptr, c.created) << c.what;
    EXPECT_TRUE(host.asked.empty()) << c.what << ": no host call inside create_plugin";
    if (plugin) plugin->destroy(plugin);
  }
  TestHost host;
  EXPECT_EQ(factory->create_plugin(factory, host.Host(), nullptr), nullptr);
  EXPECT_EQ(factory->create_plugin(factory, nullptr, id.c_str()), nullptr);
}

// A scanner compares the instance's descriptor with the factory's and
// destroys the instance without init.
TEST(ClapFactory, AnInstanceCarriesTheFactorysDescriptorAndDiesWithoutInit) {
  const clap_plugin_factory* factory = SharedModule().Factory();
  TestHost host;
  const clap_plugin* plugin = factory->create_plugin(factory, host.Host(), Descriptor()->id);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->desc, Descriptor());
  for (auto fn :
       {reinterpret_cast<const void*>(plugin->init), reinterpret_cast<const void*>(plugin->destroy),
        reinterpret_cast<const void*>(plugin->activate),
        reinterpret_cast<const void*>(plugin->deactivate),
        reinterpret_cast<const void*>(plugin->start_processing),
        reinterpret_cast<const void*>(plugin->stop_processing),
        reinterpret_cast<const void*>(plugin->reset),
        reinterpret_cast<const void*>(plugin->process),
        reinterpret_cast<const void*>(plugin->get_extension),
        reinterpret_cast<const void*>(plugin->on_main_thread)}) {
    EXPECT_NE(fn, nullptr);
  }
  plugin->destroy(plugin);
}

// The same table for the stable id and its compatibility id, every time;
// nothing for what the effect does not have.
TEST(ClapInstance, AnswersItsExtensionsConsistently) {
  TestHost host;
  ClapInstance instance(host);
  ASSERT_TRUE(instance.Ok());
  const clap_plugin* p = instance.Plugin();
  for (const char* id : {"clap.audio-ports", "clap.audio-ports-config", "clap.params", "clap.state",
                         "clap.latency", "clap.gui", "clap.timer-support"}) {
    const void* first = p->get_extension(p, id);
    EXPECT_NE(first, nullptr) << id;
    EXPECT_EQ(p->get_extension(p, id), first) << id;
  }
  EXPECT_EQ(p->get_extension(p, "clap.audio-ports-config-info/1"),
            p->get_extension(p, "clap.audio-ports-config-info/draft-0"));
  for (const char* id :
       {"clap.note-ports", "clap.tail", "clap.render", "clap.params ", "", "clap.voice-info"}) {
    EXPECT_EQ(p->get_extension(p, id), nullptr) << id;
  }
  EXPECT_EQ(p->get_extension(p, nullptr), nullptr);
#if defined(_WIN32)
  EXPECT_EQ(p->get_extension(p, "clap.posix-fd-support"), nullptr) << "no descriptors on Windows";
#else
  EXPECT_NE(p->get_extension(p, "clap.posix-fd-support"), nullptr);
#endif
  auto* latency = instance.Extension<clap_plugin_latency>(clap::kExtLatency);
  ASSERT_TRUE(instance.Activate(48000.0, 512));
  EXPECT_EQ(latency->get(p), 0u);
}

}  // namespace
