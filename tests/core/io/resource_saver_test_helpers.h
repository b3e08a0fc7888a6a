#pragma once
// The saver tests' own saver: it accepts what the test tells it to, logs every question it
// is asked under its name, and returns the result the test chose. The fixture leaves the
// saver table as it found it.

#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "tests/test_host/empty_object_table.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace resource_saver_test {

class LoggingSaver : public ResourceFormatSaver {
	VXCLASS(LoggingSaver, ResourceFormatSaver);

public:
	std::vector<std::string> *log = nullptr;
	std::string name;
	bool recognizes = true;
	std::vector<std::string> extensions{ "res" };
	Error result = OK;
	String path_seen; // The resource's own path while it was being saved.

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) override {
		path_seen = p_resource->get_path();
		log->push_back(name + ":save " + text(p_path) + " " + std::to_string(p_flags));
		return result;
	}
	bool recognize(const Ref<Resource> &) const override {
		log->push_back(name + ":recognize");
		return recognizes;
	}
	void get_recognized_extensions(const Ref<Resource> &, List<String> *p_extensions) const override {
		for (const std::string &extension : extensions) {
			p_extensions->push_back(String::utf8(extension.c_str()));
		}
	}
};

class ResourceSaverTest : public testing::Test {
protected:
	// The start-up's savers step aside: the tests own the saver table.
	WithEmptyObjectTable core_objects_aside;
	std::vector<std::string> log;
	std::vector<Ref<LoggingSaver>> added;

	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<ResourceFormatSaver>();
		ClassDB::register_class<LoggingSaver>();
	}
	void TearDown() override {
		while (ResourceSaver::get_saver_count() > 0) {
			ResourceSaver::remove_resource_format_saver(ResourceSaver::get_saver(0));
		}
	}
	Ref<LoggingSaver> add_saver(const std::string &p_name, bool p_at_front = false) {
		Ref<LoggingSaver> saver;
		saver.instantiate();
		saver->log = &log;
		saver->name = p_name;
		ResourceSaver::add_resource_format_saver(saver, p_at_front);
		added.push_back(saver);
		return saver;
	}
};

} // namespace resource_saver_test
