#pragma once
// A volume that hands every call to the real one beneath it: the base of the
// tests' and the benchmark's volumes that change one or two of its answers.
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "core/fs/volume.hpp"

class ForwardingVolume : public renamer::Volume {
public:
    explicit ForwardingVolume(std::unique_ptr<renamer::Volume> real) : real_(std::move(real)) {}

    int list(std::vector<std::string>& names, const std::string* until, std::vector<renamer::ListedKind>* kinds) override {
        return real_->list(names, until, kinds);
    }
    int status(const char* name, struct stat& info, renamer::Links links) override {
        return real_->status(name, info, links);
    }
    int rename_no_replace(const char* from, const char* to) override { return real_->rename_no_replace(from, to); }
    int rename(const char* from, const char* to) override { return real_->rename(from, to); }
    int link(const char* from, const char* to) override { return real_->link(from, to); }
    int unlink(const char* name) override { return real_->unlink(name); }
    int open_for_reading(const char* name, renamer::ListedKind listed, renamer::OpenedFile& opened,
                         struct stat& info) override {
        return real_->open_for_reading(name, listed, opened, info);
    }
    bool change_times_tell_rewrites() override { return real_->change_times_tell_rewrites(); }
    renamer::KindAnswers kind_answers() override { return real_->kind_answers(); }

private:
    std::unique_ptr<renamer::Volume> real_;
};
