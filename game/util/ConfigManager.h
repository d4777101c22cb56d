#pragma once
#include <string>

#include "engine/data/ComponentRegistry.h"
#include "game/core/Singleton.h"
#include "game/util/ObjectSerializer.h"

// The configuration singleton. It declares no settings of its own: a configuration that derives from it
// keeps its scene-stored fields as usual and lists the other ones in SerializeFields, which the two
// serialization callbacks write into and restore from `serializationData`.
class ConfigManager : public Singleton<ConfigManager> {
public:
    // The fields the scene data does not store, as one JSON object text ({"name": value, ...}).
    std::string serializationData;

    const std::string& SerializationData() const { return serializationData; }
    void SetSerializationData(std::string data) { serializationData = std::move(data); }

    // Before the object is stored: writes the listed fields into serializationData.
    void OnBeforeSerialize();
    // After the object was loaded: restores the listed fields from serializationData (nothing to do when
    // it is empty). Data that cannot be read is logged as an error and changes no field.
    void OnAfterDeserialize();

    // As OnAfterDeserialize, reporting instead of logging; false (fields unchanged) when refused.
    bool RestoreFields(std::string& error);

    // Registers the scene field "serializationData" for a configuration type (ConfigManager registers
    // its own; a derived configuration calls this from its HAUL_COMPONENT body). In scene data the
    // block is written as JSON text or as the object itself, and is restored as soon as it is read;
    // a block that cannot be read refuses the scene.
    template <class T>
        requires std::is_base_of_v<ConfigManager, T>
    static void RegisterSerializationField(engine::ComponentTypeBuilder<T>& t) {
        t.FieldWith("serializationData", [](T& config, const engine::Json& j, engine::BindContext& ctx) {
            return ReadSerializationField(config, j, ctx);
        });
    }

protected:
    // Lists the fields kept in serializationData: fields.Field("name", member) for each.
    virtual void SerializeFields(FieldVisitor& fields) {}

private:
    static bool ReadSerializationField(ConfigManager& config, const engine::Json& j, engine::BindContext& ctx);
};
